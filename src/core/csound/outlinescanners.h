#pragma once

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <climits>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// One node of the code outline, in the order in which it is added.
struct OutlineNode {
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
// block comments of the text it was built from (InstrStart[i - 1] is the
// position of instrument i's "instr", InstrEnd[i - 1] just after its "endin").
Q_DECLARE_TYPEINFO(OutlineNode, Q_RELOCATABLE_TYPE);

struct OutlineResult {
    QList<OutlineNode> nodes;
    QList<int> InstrStart;
    QList<int> InstrEnd;
    QList<int> CommentStart;
    QList<int> CommentEnd;
    bool instrumentsScanned = false;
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

    // Records the block comments and the line comments of text, which must
    // outlive the object. expand: ExpandOutline, whether roots and tags start
    // expanded.
    BasicOutlineScanners(view text, bool expand);

    // The outline of a text for a document type (0 other text, 1 orchestra,
    // 2 score, 3 unified, anything else: macros and includes only).
    static OutlineResult build(view text, int type, bool expand);

    void searchInstr(int start, int end);
    void searchLabel(int start, int end, const QString &parentKey);
    void searchMacro();
    void searchMacroCall(const QString &name, int start, const QString &parentKey);
    void searchNamedSection(int start, int end);
    void searchEndOFSection(int start, int end);
    void searchFTables(int start, int end);
    void searchInclude();
    // Tags of [start, end) under the node keyed parentKey, nested ones below
    // their element.
    void listTags(int start, int end, const QString &parentKey);
    // Adds a node (roots: parentKey empty).
    void addNode(OutlineNode node);

    // Whether a position lies in a ";" line comment or a "/* */" block comment.
    bool isCommented(int pos) const;
    // First occurrence of token starting at or after from and ending at or
    // before to (to < 0: the end of the text), or -1.
    int find(QStringView token, int from, int to, int options) const;
    // Just after the last character of the line holding pos (the first CR or
    // LF at or after pos, or the end of the text).
    int lineEnd(int pos) const;

    // TAB, CR and LF become blanks, leading and trailing blanks go, runs of
    // blanks become one.
    static QString normalizeBlanks(view text);
    // The text before its first ";" (the whole text without one).
    static view codePart(view line);

    OutlineResult result;

private:
    using key = std::basic_string_view<Char>;

    char16_t at(qsizetype i) const { return char16_t(std::make_unsigned_t<Char>(m_d[i])); }
    // First unit c in [from, limit), or -1.
    qsizetype indexOfUnit(char16_t c, qsizetype from, qsizetype limit) const;
    key keyAt(qsizetype from, qsizetype len) const { return key(m_d + from, size_t(len)); }
    // The first pair ab at or after from, or -1.
    qsizetype indexOfPair(char16_t a, char16_t b, qsizetype from) const;
    view text() const { return view(m_d, m_n); }
    QString str(qsizetype from, qsizetype len) const;
    bool isWholeWord(qsizetype pos, qsizetype len) const;
    // First place in [from, limit) of a non-empty ASCII token, ASCII letters
    // matching either case, over single-byte characters; -1 when none.
    qsizetype findFoldedAscii(QStringView token, qsizetype from, qsizetype limit) const;
    void buildMacroUseIndex();

    const Char *m_d = nullptr;
    qsizetype m_n = 0;
    bool m_expand = false;
    // The line of the latest ";" test: its start, its end (a CR, an LF or
    // the end of the text) and its first ";" (INT_MAX when none).
    mutable qsizetype m_lineStart = 0;
    mutable qsizetype m_lineEnd = -1;
    mutable qsizetype m_lineSemicolon = INT_MAX;
    // Positions of "$" by the word that follows them.
    bool m_macroUsesIndexed = false;
    std::unordered_map<key, std::vector<int>> m_macroUses;
};

// Over a QString.
using OutlineScanners = BasicOutlineScanners<char16_t>;
// Over single-byte characters.
using ByteOutlineScanners = BasicOutlineScanners<char>;

extern template class BasicOutlineScanners<char16_t>;
extern template class BasicOutlineScanners<char>;
