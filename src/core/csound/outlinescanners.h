#pragma once

#include "core/document/doctypes.h"

#include <QByteArrayView>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <climits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// One node of the code outline, in the order in which it is added.
struct OutlineNode {
    // What a node stands for. Its key says it: a root's key begins with
    // "root", the others' with three letters of their kind ("ins", "lbl",
    // "mac", "cal", "nse", "sec", "ftb", "inc", "tag"), the rest being
    // numbers and the parent's key. The key of the "No elements found."
    // node is empty: kind None.
    enum class Kind {
        None,
        Root,      // a list of the elements of one kind
        TagsRoot,  // the tags of a unified file, nested elements below it
        Instrument,
        Label,
        Macro,
        MacroCall,
        NamedSection,
        Section,
        FunctionTable,
        Include,
        Tag,
    };
    // The kind of the node keyed key.
    static Kind kindOfKey(QStringView key);
    Kind kind() const { return kindOfKey(key); }

    QString key;       // empty only for the "No elements found." node
    QString parentKey; // empty for a root
    QString text;
    QString image;     // image key, empty for none
    int value = 0;     // position, or the instrument's number
    bool hasValue = false;
    bool bold = false;
    bool grey = false;
    bool expanded = false;
    bool operator==(const OutlineNode &o) const
    {
        return key == o.key && parentKey == o.parentKey && text == o.text && image == o.image
               && value == o.value && hasValue == o.hasValue && bold == o.bold && grey == o.grey
               && expanded == o.expanded;
    }
};

// What an outline build produces: the nodes, and the instrument spans and
// block comments of the text it was built from (instrumentStarts[i - 1] is the
// position of instrument i's "instr", instrumentEnds[i - 1] just after its "endin").
Q_DECLARE_TYPEINFO(OutlineNode, Q_RELOCATABLE_TYPE);

struct OutlineResult {
    QList<OutlineNode> nodes;
    QList<int> instrumentStarts;
    QList<int> instrumentEnds;
    QList<int> commentStarts;
    QList<int> commentEnds;
    bool instrumentsScanned = false;
};

// A range [start, end) of a text where Csound code is read: strings ("..."
// and {{ ... }}) count only there.
struct OutlineCodeRange {
    int start;
    int end;
};

// The scanners of the code outline over one text, free of any widget. Every
// scanner finds its token, drops the hits that lie in comments and appends
// its nodes to result. Char is the text's character type: char16_t for a
// QString's units, char for text whose characters are single bytes (such as
// the editor's own bytes of a pure ASCII document); both give the same nodes
// for the same characters.
template <typename Char>
class BasicOutlineScanners
{
public:
    using view = std::conditional_t<std::is_same_v<Char, char>, QLatin1StringView, QStringView>;

    // Options of find(): whole word, match case.
    enum FindOption { WholeWord = 2, MatchCase = 4 };

    // Records the comments and strings of text, which must outlive the
    // object, in one pass from its start: a ";" starts a line comment and
    // "/*" a block comment unless they stand in a string, and a double
    // quote or "{{" starts a string unless it stands in a comment; a "…"
    // string ends at its line's end when it is not closed before (see
    // CodeReading). Strings are recognised in the code ranges only
    // (sorted, not overlapping). expand: ExpandOutline, whether roots and
    // tags start expanded.
    BasicOutlineScanners(view text, bool expand, const QList<OutlineCodeRange> &code);
    // The same with the whole text as code.
    BasicOutlineScanners(view text, bool expand);

    // The outline of a text for a document type (none for other text; for
    // MIDI, sound or TypeAsk only macros and includes).
    static OutlineResult build(view text, DocTypes::DocumentType type, bool expand);
    // The outline of UTF-8 text read on its bytes, with the positions of
    // the UTF-16 text it stands for: the same result as build() over the
    // decoded text. Null when the bytes are not well-formed UTF-8.
    static std::optional<OutlineResult> buildUtf8(QByteArrayView utf8, DocTypes::DocumentType type, bool expand)
        requires std::is_same_v<Char, char>;

    void searchInstr(int start, int end);
    void searchLabel(int start, int end, const QString &parentKey);
    void searchMacro();
    void searchMacroCall(const QString &name, int start, const QString &parentKey);
    void searchNamedSection(int start, int end);
    void searchEndOFSection(int start, int end);
    void searchFTables(int start, int end);
    void searchInclude();
    // Tags of [start, end) under the node keyed parentKey, nested ones below
    // their element. A tag is named by what stands before its first blank,
    // so one with attributes closes by its name. The orchestra and score
    // sections given by setCodeSections end where they end, hold no tags,
    // and no closing tag inside them closes anything.
    void listTags(int start, int end, const QString &parentKey);
    // The orchestra and score sections of a unified text: the "<" of the
    // opening tag, the content and the "<" of the closing tag.
    struct CodeSection {
        int opening;
        int contentStart;
        int closing;
    };
    void setCodeSections(std::vector<CodeSection> sections) { m_codeSections = std::move(sections); }
    // Adds a node (roots: parentKey empty).
    void addNode(OutlineNode node);

    // Whether a position lies in a ";" line comment or a "/* */" block
    // comment: after the comment's first character, up to its line break
    // or its closing "/".
    bool isCommented(int pos) const;
    // Whether a position lies in a "..." or {{ ... }} string: after its
    // opening character, up to its closing one (or the end of its code
    // range when it has none).
    bool isQuoted(int pos) const;
    // In a comment or a string: no code of the outline.
    bool isSkipped(int pos) const;
    // First occurrence of token starting at or after from and ending at or
    // before to (to < 0: the end of the text), or -1.
    int find(QStringView token, int from, int to, int options) const;
    // Just after the last character of the line holding pos (the first CR or
    // LF at or after pos, or the end of the text).
    int lineEnd(int pos) const;

    // TAB, CR and LF become blanks, leading and trailing blanks go, runs of
    // blanks become one.
    static QString normalizeBlanks(view text);
    // The text before its ";" comment (the whole text without one).
    static view codePart(view line);

    OutlineResult result;

private:
    using key = std::basic_string_view<Char>;

    // build() over text that is UTF-8 bytes when utf8 is set.
    static OutlineResult buildText(view text, DocTypes::DocumentType type, bool expand, bool utf8);

    char16_t at(qsizetype i) const { return char16_t(std::make_unsigned_t<Char>(m_d[i])); }
    // First unit c in [from, limit), or -1.
    qsizetype indexOfUnit(char16_t c, qsizetype from, qsizetype limit) const;
    key keyAt(qsizetype from, qsizetype len) const { return key(m_d + from, size_t(len)); }
    // The first pair ab at or after from, or -1.
    qsizetype indexOfPair(char16_t a, char16_t b, qsizetype from) const;
    view text() const { return view(m_d, m_n); }
    QString str(qsizetype from, qsizetype len) const;
    QString str(view part) const;
    // normalizeBlanks() of the characters of part of the text.
    QString normalized(view part) const;
    // The UTF-16 unit of the character starting at i (its high surrogate
    // beyond the basic plane), and the last unit of the one ending just
    // before i.
    char16_t unitAt(qsizetype i) const;
    char16_t unitBefore(qsizetype i) const;
    // How many units of the text the character starting at i takes.
    qsizetype charLength(qsizetype i) const;
    // The units of the text that stand for s.
    std::basic_string<Char> unitsOf(QStringView s) const;
    bool isWholeWord(qsizetype pos, qsizetype len) const;
    // First place in [from, limit) of a non-empty ASCII token, ASCII letters
    // matching either case (other units only themselves); -1 when none.
    qsizetype findFoldedAscii(QStringView token, qsizetype from, qsizetype limit) const;
    // find() of a token beyond ASCII in UTF-8 text.
    int findUtf8(QStringView token, qsizetype from, qsizetype limit, int options) const;
    void buildMacroUseIndex();
    // One pass over the text recording its comments and strings.
    void recordCommentsAndStrings(const QList<OutlineCodeRange> &code);
    // The first place at or after p of a character that may start a comment
    // or a string (";", "/", a double quote, "{"), or the text's length.
    qsizetype nextSpecial(qsizetype p) const;
    // The recorded range holding pos (start < pos < end), or null.
    struct Skipped {
        int start;
        int end;
        bool string;
    };
    const Skipped *skippedAt(int pos) const;

    const Char *m_d = nullptr;
    qsizetype m_n = 0;
    bool m_expand = false;
    // The bytes are UTF-8 (single-byte characters otherwise); set by
    // buildUtf8 for text that is not all ASCII.
    bool m_utf8 = false;
    // The comments and strings of the text, in text order.
    std::vector<Skipped> m_skipped;
    // Where skippedAt() found its last answer.
    mutable size_t m_lastSkipped = 0;
    // Positions of "$" by the word that follows them.
    bool m_macroUsesIndexed = false;
    std::unordered_map<key, std::vector<int>> m_macroUses;
    std::vector<CodeSection> m_codeSections;
};

// Over a QString.
using OutlineScanners = BasicOutlineScanners<char16_t>;
// Over single-byte characters.
using ByteOutlineScanners = BasicOutlineScanners<char>;

extern template class BasicOutlineScanners<char16_t>;
extern template class BasicOutlineScanners<char>;
