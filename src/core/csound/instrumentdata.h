#pragma once

#include "core/csound/instrument.h"

#include <QList>
#include <QString>
#include <QStringList>

// The instrument data: the element "instruments" of a document's data block
// (DocumentData), one "instr" element per instrument with one "p" element
// per p-field. Reading goes through the block in one pass (a
// DocumentData::BlockReader, within its limits); the stored text is
// written here, in the block's layout (DocumentData::formatXml): one element
// per line, each line ending with CR LF, every text value in its escapeXml
// form, min and max as number text that reads back as the same number
// (NumberText::formatExact).
namespace InstrumentData {

inline constexpr QStringView elementName = u"instruments";

// More p-fields than a score statement can give an instrument: stored data
// with an instrument of more "p" elements is not read.
inline constexpr qsizetype maxFields = 2000;

// "&" as "&amp;", "<" "&lt;", ">" "&gt;", '"' "&quot;", "'" "&#39;" and "?"
// "&#63;"; a TAB, LF and CR as "&#9;", "&#10;" and "&#13;".
QString escapeXml(QString text);

// The stored text of one "instr" element: attributes number, name and
// description (the last two only when not empty); one "p" element per
// p-field in list order with number, name, description, group, format, min,
// max, unit and variable (texts only when not empty).
QString instrumentXml(const Instrument &instrument);

// The stored text of the "instruments" element of the list, each
// instrument's p-fields first put in number order; kept holds the stored
// text of "instr" elements that could not be read and are written back as
// they were, after the list. The numbers of the instruments whose p-fields
// could not be sorted (written in their own order) go to unsorted.
QString instrumentsXml(QList<Instrument> &instruments, const QStringList &kept = {}, QList<int> *unsorted = nullptr);

// What reading one instrument found.
struct Found {
    // Unreadable: the block as a whole cannot be read (DocumentData::BlockReader).
    enum Outcome { Instrument, None, Error, Unreadable } outcome = None;
    ::Instrument instrument;
    // Why the stored data could not be read.
    QString error;
};

// The first "instr" element, at any depth inside the block's first
// "instruments" element, whose number equals number. None when there is no
// data (an empty or blank block) or no instrument has the number;
// Unreadable when the block is not well-formed or beyond the limits of
// data. An "instr" number that is not a number on the way, or an "instr"
// that cannot be read (a p-field without a number, with a format outside 0
// to 255, with a min or max beyond the largest number, two p-fields with one
// number), is an error.
Found readInstrument(int number, const QString &block);

// Every instrument of the block in stored order.
struct Loaded {
    QList<Instrument> instruments;
    // The stored text of the "instr" elements that could not be read (a bad
    // number, a bad p-field, or a number an earlier instrument has), kept so
    // that storing the list again loses none of them. An "instr" element
    // inside a kept one is part of its text and is not read on its own.
    QStringList kept;
    // The first reason, or empty.
    QString error;
    // Why the block as a whole cannot be read, or empty. When it is set
    // nothing was read, and nothing may be stored over the block.
    QString unreadable;
};
Loaded loadInstruments(const QString &block);

} // namespace InstrumentData
