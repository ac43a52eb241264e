#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The program's Csound vocabulary, read from opcodes.txt in its data folder.
namespace Opcodes {

// A blank, then every name of the file in file order, each followed by a
// blank; a single blank without the file.
extern QString OpcodeList;

// Reads opcodes.txt into OpcodeList and the opcode set. A failure (a missing
// file included) gives false, with the reason in why, and leaves the list
// empty.
bool loadOpcodeList(QString *why = nullptr);

} // namespace Opcodes

// The opcode names as a set for the colouring, and the rule that splits the
// vocabulary file into names.
class OpcodeList
{
public:
    // The names of a vocabulary text in order: runs of blanks, TABs, CRs and
    // LFs separate them, every other character belongs to a name.
    static QStringList splitNames(QStringView text);
    // The vocabulary file: opcodes.txt in the program's data folders (an
    // existing one first), else the path where it would be expected.
    static QString filePath();
    // Reads the vocabulary from path instead (tests); empty restores the search.
    static void setFilePath(const QString &path);
    // Reads the vocabulary file into text; false, with the reason in error,
    // when it cannot be read.
    static bool readFile(QString &text, QString *error = nullptr);
    // Replaces the vocabulary (the set and Opcodes::OpcodeList) by names.
    static void setNames(const QStringList &names);
    // The names of the vocabulary, in order.
    static QStringList names();
    // Whether text splits into exactly the names of the vocabulary, in the
    // same order; nothing is made to find out.
    static bool hasNamesOf(QStringView text);
    // Whether word is an opcode name (case-sensitive).
    static bool contains(QStringView word);
    // The set the colouring looks words up in.
    static const QSet<QStringView> &set();

private:
    static QStringList &storage();
    static QString &pathOverride();
    static QSet<QStringView> &mutableSet();
};
