#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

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
// its nodes to result.
class OutlineScanners
{
public:
    // Options of find(): whole word, match case.
    enum FindOption { WholeWord = 2, MatchCase = 4 };

    // Records the block comments and the line comments of text, which must
    // outlive the object. expand: ExpandOutline, whether roots and tags start
    // expanded.
    OutlineScanners(QStringView text, bool expand);

    // The outline of a text for a document type (0 other text, 1 orchestra,
    // 2 score, 3 unified, anything else: macros and includes only).
    static OutlineResult Build(QStringView text, int type, bool expand);

    void SearchInstr(int start, int end);
    void SearchLabel(int start, int end, const QString &parentKey);
    void SearchMacro();
    void SearchMacroCall(const QString &name, int start, const QString &parentKey);
    void SearchNamedSection(int start, int end);
    void SearchEndOFSection(int start, int end);
    void SearchFTables(int start, int end);
    void SearchInclude();
    // Tags of [start, end) under the node keyed parentKey, nested ones below
    // their element.
    void ListTags(int start, int end, const QString &parentKey);
    // Adds a node (roots: parentKey empty).
    void addNode(OutlineNode node);

    // Whether a position lies in a ";" line comment or a "/* */" block comment.
    bool IsCommented(int pos) const;
    // First occurrence of token starting at or after from and ending at or
    // before to (to < 0: the end of the text), or -1.
    int find(QStringView token, int from, int to, int options) const;
    // Just after the last character of the line holding pos (the first CR or
    // LF at or after pos, or the end of the text).
    int GetLineEnd(int pos) const;

    // TAB, CR and LF become blanks, leading and trailing blanks go, runs of
    // blanks become one.
    static QString NormalizeBlanks(QStringView text);
    // The text before its first ";" (the whole text without one).
    static QStringView CodePart(QStringView line);

    OutlineResult result;

private:
    bool isWholeWord(qsizetype pos, qsizetype len) const;
    void buildMacroUseIndex();

    QStringView m_text;
    bool m_expand = false;
    // Lines for the ";" test: start of each line (after a CR or LF) and the
    // first ";" on it (INT_MAX when none).
    std::vector<int> m_lineStarts;
    std::vector<int> m_firstSemicolon;
    // Positions of "$" by the word that follows them.
    bool m_macroUsesIndexed = false;
    QHash<QStringView, std::vector<int>> m_macroUses;
};
