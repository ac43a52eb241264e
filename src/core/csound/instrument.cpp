/*
 * Keeps one instrument's p-fields in a list and keeps each field's key in step with its number and
 * the instrument's number. Lookups are linear scans of the list, so numbers need not match list
 * positions. The methods that renumber fields or the instrument rewrite the affected keys in the
 * same step. addField and the lookups hand out pointers into the list, which the next append or
 * removal can invalidate.
 */
#include "core/csound/instrument.h"

QString Instrument::instrumentKey(int instrumentNumber)
{
    // instrumentKey(12) gives "i12", and fieldKey(12, 3) gives "i12p3".
    return QLatin1Char('i') + QString::number(instrumentNumber);
}

QString Instrument::fieldKey(int instrumentNumber, int fieldNumber)
{
    return instrumentKey(instrumentNumber) + QLatin1Char('p') + QString::number(fieldNumber);
}

PField *Instrument::addField(int n)
{
    const QString key = fieldKey(number, n);
    // The key is built from the number, so this refuses a second p-field with number n.
    if (fieldByKey(key))
        return nullptr;
    PField field;
    field.number = n;
    field.key = key;
    m_fields.append(field);
    return &m_fields.last();
}

PField *Instrument::fieldByNumber(int n)
{
    for (PField &f : m_fields)
        if (f.number == n)
            return &f;
    return nullptr;
}

const PField *Instrument::fieldByNumber(int n) const
{
    for (const PField &f : m_fields)
        if (f.number == n)
            return &f;
    return nullptr;
}

PField *Instrument::fieldByKey(const QString &key)
{
    for (PField &f : m_fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

bool Instrument::sortFields()
{
    // Already in number order (as read, as stored): nothing to rebuild.
    bool inOrder = true;
    // For example, numbers 1, 2, 3 in list order pass, while 2, 1, 3 stop at the first element and
    // lead to a rebuild.
    for (qsizetype i = 0; i < m_fields.size() && inOrder; ++i)
        inOrder = m_fields.at(i).number == i + 1;
    if (inOrder)
        return true;
    QList<PField> sorted;
    sorted.reserve(m_fields.size());
    // With count fields, any gap or repeat leaves some number from 1 to count without a field, so
    // the early return leaves m_fields unchanged.
    for (int i = 1; i <= m_fields.size(); ++i) {
        const PField *f = fieldByNumber(i);
        if (!f)
            return false;
        sorted.append(*f);
    }
    m_fields = sorted;
    return true;
}

bool Instrument::swapNumbers(int a, int b)
{
    PField *first = fieldByNumber(a);
    PField *second = fieldByNumber(b);
    if (!first || !second)
        return false;
    // Both fields belong to this instrument, so swapping the keys keeps each key matching its new
    // number.
    std::swap(first->number, second->number);
    std::swap(first->key, second->key);
    return true;
}

bool Instrument::moveFieldDown(int n)
{
    return swapNumbers(n, n + 1);
}

bool Instrument::moveFieldUp(int n)
{
    return swapNumbers(n, n - 1);
}

bool Instrument::removeField(int n)
{
    const PField *f = fieldByNumber(n);
    if (!f)
        return false;
    // The list stores its elements contiguously, so the pointer's distance from constData() is the
    // field's index.
    m_fields.removeAt(f - m_fields.constData());
    for (PField &other : m_fields) {
        // Removing 2 from fields 1 to 4 turns 3 into 2 and 4 into 3, each with a rebuilt key.
        if (other.number > n) {
            --other.number;
            other.key = fieldKey(number, other.number);
        }
    }
    return true;
}

void Instrument::renumber(int newNumber)
{
    // Set first, because fieldKey below reads the new number.
    number = newNumber;
    for (PField &f : m_fields)
        f.key = fieldKey(number, f.number);
}
