#pragma once

#include <QList>
#include <QString>

// One p-field of an instrument: the numbered parameter p1, p2, ... of its
// score statements, with what the instrument tools know about it.
struct PField
{
    // Format codes.
    enum Format : quint8 { Real = 0, Integer = 1, Boolean = 2, String = 3 };

    // The key in its instrument: "i", the instrument's number, "p" and the
    // p-field's number ("i12p3").
    QString key;
    double minimum = 0;
    double maximum = 1;
    QString name;
    QString description;
    // Shown beside the value; display only.
    QString unit;
    quint8 format = Real;
    // The i-statement window shows one group at a time.
    QString group;
    // The orchestra variable that receives the p-field (the mapping block).
    QString variable;
    // The current value as the i-statement window reads and writes it; never stored.
    QString value;
    int number = 0;
};

// One instrument: its number (p1 of its score statements), name,
// description and p-fields. The p-fields keep the order they were added in;
// sortFields() puts them in number order. Each p-field's key follows its
// number: the operations that change numbers change keys with them.
class Instrument
{
public:
    int number = 0;
    QString name;
    QString description;

    // "i" and the instrument number, and with a p-field number "p" and it.
    static QString instrumentKey(int instrumentNumber);
    static QString fieldKey(int instrumentNumber, int fieldNumber);

    const QList<PField> &fields() const { return m_fields; }
    QList<PField> &fields() { return m_fields; }
    qsizetype fieldCount() const { return m_fields.size(); }

    // Appends p-field n with the key of this instrument's number; nullptr
    // when a p-field already holds that key. The pointer lasts until the
    // next change of the list.
    PField *addField(int n);
    // The first p-field, in list order, with number n; nullptr when none.
    PField *fieldByNumber(int n);
    const PField *fieldByNumber(int n) const;
    PField *fieldByKey(const QString &key);

    // Rebuilds the list in number order; false, leaving it as it is, when
    // the numbers are not 1 to the count without gaps or repeats.
    bool sortFields();
    // Swaps the numbers (and keys) of p-fields n and n + 1, or n and n - 1;
    // each keeps its place in the list. False when either is missing.
    bool moveFieldDown(int n);
    bool moveFieldUp(int n);
    // Removes p-field n and numbers the ones above it down by one. False
    // when there is no p-field n.
    bool removeField(int n);
    // Gives the instrument a new number and its p-fields the keys that go
    // with it.
    void renumber(int newNumber);

private:
    bool swapNumbers(int a, int b);

    QList<PField> m_fields;
};
