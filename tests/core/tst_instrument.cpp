// Instruments and their p-fields in memory: numbers and keys kept in step
// by every operation that changes them.
#include "core/csound/instrument.h"

#include <QtTest>

namespace {

// Instrument 7 with p-fields numbered as given, named after their first number.
Instrument withFields(const QList<int> &numbers)
{
    // Each field's name records the number it was added with, so the expected lists can follow a
    // field through moves and renumbering.
    Instrument ins;
    ins.number = 7;
    for (int n : numbers) {
        PField *f = ins.addField(n);
        // addField gives null for a number the instrument already has, as newFieldDefaults checks,
        // so duplicates in the list are skipped.
        if (f)
            f->name = QStringLiteral("was p%1").arg(n);
    }
    return ins;
}

QStringList names(const Instrument &ins)
{
    QStringList out;
    for (const PField &f : ins.fields())
        out << QStringLiteral("%1=%2:%3").arg(f.key).arg(f.number).arg(f.name);
    return out;
}

} // namespace

class tst_instrument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newFieldDefaults()
    {
        Instrument ins;
        ins.number = 12;
        PField *f = ins.addField(3);
        QVERIFY(f);
        // Keys join the two numbers as i<instrument>p<field>, and fieldKey keeps a negative
        // instrument number's sign.
        QCOMPARE(f->key, QStringLiteral("i12p3"));
        QCOMPARE(f->number, 3);
        QCOMPARE(f->minimum, 0.0);
        QCOMPARE(f->maximum, 1.0);
        QCOMPARE(f->format, quint8(PField::Real));
        QVERIFY(f->name.isEmpty() && f->group.isEmpty() && f->value.isEmpty());
        // The same number again meets its key in the list.
        QVERIFY(!ins.addField(3));
        QCOMPARE(ins.fieldCount(), 1);
        QCOMPARE(Instrument::fieldKey(-4, 2), QStringLiteral("i-4p2"));
    }

    // The operations, each from a list of p-fields, and the list afterwards
    // (in list order: key=number:name).
    void operations_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("after");
        const QList<int> four{1, 2, 3, 4};
        // Removing p2 of 1 to 4 closes the gap: p3 and p4 become p2 and p3 with their keys
        // rewritten and their names unchanged.
        QTest::addRow("remove p2 of four: the later ones numbered down")
            << four << "remove" << 2 << true
            << QStringList{"i7p1=1:was p1", "i7p2=2:was p3", "i7p3=3:was p4"};
        QTest::addRow("remove a missing p-field") << four << "remove" << 5 << false
                                                  << QStringList{"i7p1=1:was p1", "i7p2=2:was p2", "i7p3=3:was p3",
                                                                 "i7p4=4:was p4"};
        // A move swaps number and key with the neighbour below (or above, for up) while list order
        // stays; the first field cannot move up nor the last down, and those calls return false
        // leaving everything as it was.
        QTest::addRow("move p2 down: numbers and keys swap, places stay")
            << QList<int>{1, 2, 3} << "down" << 2 << true
            << QStringList{"i7p1=1:was p1", "i7p3=3:was p2", "i7p2=2:was p3"};
        QTest::addRow("move p2 up") << QList<int>{1, 2, 3} << "up" << 2 << true
                                    << QStringList{"i7p2=2:was p1", "i7p1=1:was p2", "i7p3=3:was p3"};
        QTest::addRow("move p1 up") << QList<int>{1, 2} << "up" << 1 << false
                                    << QStringList{"i7p1=1:was p1", "i7p2=2:was p2"};
        QTest::addRow("move the last one down") << QList<int>{1, 2} << "down" << 2 << false
                                                << QStringList{"i7p1=1:was p1", "i7p2=2:was p2"};
        QTest::addRow("sort numbers 3 1 2") << QList<int>{3, 1, 2} << "sort" << 0 << true
                                            << QStringList{"i7p1=1:was p1", "i7p2=2:was p2", "i7p3=3:was p3"};
        // Sorting needs the numbers 1 to n with no gap; with 4, 1, 2 it returns false and leaves
        // the order, while an empty list sorts successfully.
        QTest::addRow("sort with a gap keeps the order")
            << QList<int>{4, 1, 2} << "sort" << 0 << false
            << QStringList{"i7p4=4:was p4", "i7p1=1:was p1", "i7p2=2:was p2"};
        QTest::addRow("sort without p-fields") << QList<int>{} << "sort" << 0 << true << QStringList{};
        // renumber rewrites every key for instrument 9 and keeps the p-field numbers and their
        // order.
        QTest::addRow("renumber re-keys every p-field")
            << QList<int>{2, 1} << "renumber" << 9 << true << QStringList{"i9p2=2:was p2", "i9p1=1:was p1"};
    }
    void operations()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, operation);
        QFETCH(int, n);
        QFETCH(bool, result);
        QFETCH(QStringList, after);
        Instrument ins = withFields(numbers);
        // renumber's result is not taken, so got stays true for those rows.
        bool got = true;
        if (operation == QLatin1String("remove"))
            got = ins.removeField(n);
        else if (operation == QLatin1String("down"))
            got = ins.moveFieldDown(n);
        else if (operation == QLatin1String("up"))
            got = ins.moveFieldUp(n);
        else if (operation == QLatin1String("sort"))
            got = ins.sortFields();
        else
            ins.renumber(n);
        QCOMPARE(got, result);
        QCOMPARE(names(ins), after);
    }

    // After a removal the next number is free again; after a move, sorting
    // puts the moved p-field in its new place.
    void operationsCombine()
    {
        Instrument ins = withFields({1, 2, 3, 4});
        QVERIFY(ins.removeField(2));
        // After the removal the fields are numbered 1 to 3, so 4 is free and addField succeeds.
        QVERIFY(ins.addField(4));
        Instrument moved = withFields({1, 2, 3});
        QVERIFY(moved.moveFieldDown(2));
        // moveFieldDown left the numbers in list order as 1, 3, 2; sorting puts the field first
        // added as p3 in second place.
        QVERIFY(moved.sortFields());
        QCOMPARE(names(moved), (QStringList{"i7p1=1:was p1", "i7p2=2:was p3", "i7p3=3:was p2"}));
        // Two p-fields with one number cannot be sorted.
        Instrument twice = withFields({1, 2});
        // fields() gives writable access here; setting the second number to 1 makes two fields
        // share it, which sorting refuses.
        twice.fields()[1].number = 1;
        QVERIFY(!twice.sortFields());
    }
};

QTEST_GUILESS_MAIN(tst_instrument)
#include "tst_instrument.moc"
