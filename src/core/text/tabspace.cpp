/*
 * Implements the ten blank-and-tab formatting modes as templates that run unchanged on QString and
 * on UTF-8 QByteArray; applyTo picks one of them for the public apply and applyUtf8. Each
 * algorithm reads the input once and writes through a Writer sized to the largest output it can
 * produce. The text is walked in chunks of PollInterval units, and at each chunk a Poller asks the
 * caller's keepGoing whether to go on. A stop yields nullopt and the partial output is dropped.
 * Only ASCII characters are tested or written, which keeps the byte version in step with the
 * UTF-16 one.
 */
#include "core/text/tabspace.h"

#include "core/settings/settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Characters between two questions to keepGoing.
constexpr qsizetype PollInterval = 1 << 16;

// The algorithms run on UTF-16 text (QString) and on UTF-8 bytes
// (QByteArray) alike: every character they look at or write is ASCII, and
// no byte of a UTF-8 multi-byte sequence is ASCII.
inline char16_t code(QChar c)
{
    return c.unicode();
}
inline char16_t code(char c)
{
    return static_cast<unsigned char>(c);
}
template <class Ch> Ch make(char c);
template <> inline QChar make<QChar>(char c)
{
    return QLatin1Char(c);
}
template <> inline char make<char>(char c)
{
    return c;
}
// Columns a unit of text takes: UTF-16 units, whatever the encoding.
inline int columns(QChar)
{
    return 1;
}
inline int columns(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) == 0x80)
        return 0;              // continuation byte
    // For example, 'é' is the two bytes C3 A9 and counts 1 + 0 = 1 column, the same as its one
    // UTF-16 unit; a lead byte from F0 counts 2 because that character needs a surrogate pair in
    // UTF-16.
    return b >= 0xF0 ? 2 : 1;  // a four-byte sequence is a surrogate pair
}

template <class Ch> bool isBlankOrTab(Ch c)
{
    return code(c) == ' ' || code(c) == '\t';
}
template <class Ch> bool isBreak(Ch c)
{
    return code(c) == '\n' || code(c) == '\r';
}

// Asks keepGoing every PollInterval characters of the text.
class Poller
{
public:
    // The KeepGoing is held by reference, so it must outlive the Poller, as the argument of
    // applyTo does.
    explicit Poller(const TabSpace::KeepGoing &keepGoing) : m_keepGoing(keepGoing) {}
    // False once the run is to stop.
    bool at(qsizetype i)
    {
        // m_next starts at 0, so the first call, at position 0, always asks keepGoing; an empty
        // keepGoing never stops the run.
        if (!m_keepGoing || i < m_next)
            return true;
        m_next = i + PollInterval;
        return m_keepGoing();
    }

private:
    const TabSpace::KeepGoing &m_keepGoing;
    qsizetype m_next = 0;
};

// The result is written through a raw pointer into a buffer of known
// largest size, then cut to what was written.
template <class Str> struct Writer {
    using Ch = typename Str::value_type;
    Str out;
    Ch *begin;
    Ch *d;
    // The buffer starts uninitialised and take keeps only the d - begin units written, so capacity
    // must cover the largest output the algorithm can produce.
    explicit Writer(qsizetype capacity) : out(capacity, Qt::Uninitialized), begin(out.data()), d(begin) {}
    Str take()
    {
        out.truncate(d - begin);
        return std::move(out);
    }
};

// runs of blanks: a run of at least minRun blanks becomes `with`.
template <class Str>
std::optional<Str> replaceBlankRuns(const Str &text, qsizetype minRun, char with, Poller &poll)
{
    using Ch = typename Str::value_type;
    const Ch *s = text.constData();
    const qsizetype n = text.size();
    Writer<Str> w(n);
    Ch *d = w.d;
    qsizetype i = 0;
    while (i < n) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        while (i < stop) {
            if constexpr (std::is_same_v<Ch, char>) {
                // Bytes up to the next blank go over in one copy.
                const auto *hit = static_cast<const char *>(std::memchr(s + i, ' ', size_t(stop - i)));
                const qsizetype j = hit ? qsizetype(hit - s) : stop;
                std::memcpy(d, s + i, size_t(j - i));
                d += j - i;
                i = j;
                if (i >= stop)
                    break;
            } else if (code(s[i]) != ' ') {
                *d++ = s[i++];
                continue;
            }
            // The run is scanned to its end even past stop, so a run that straddles a chunk
            // boundary is judged whole against minRun. With minRun 2, "a  b" gets a single `with`
            // while "a b" keeps its blank. Tabs never count as part of a run.
            qsizetype end = i;
            while (end < n && code(s[end]) == ' ')
                ++end;
            if (end - i >= minRun) {
                *d++ = make<Ch>(with);
            } else {
                for (qsizetype k = i; k < end; ++k)
                    *d++ = make<Ch>(' ');
            }
            i = end;
        }
    }
    w.d = d;
    return w.take();
}

template <class Str>
std::optional<Str> replaceChar(const Str &text, char from, char to, Poller &poll)
{
    using Ch = typename Str::value_type;
    // For QString, data() gives this copy its own buffer before it is written in place; the length
    // never changes.
    Str out = text;
    Ch *data = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; i += PollInterval) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        // Written unconditionally, so that the loop vectorises.
        const Ch fromCh = make<Ch>(from);
        const Ch toCh = make<Ch>(to);
        for (qsizetype k = i; k < stop; ++k) {
            const Ch c = data[k];
            data[k] = c == fromCh ? toCh : c;
        }
    }
    return out;
}

template <class Str>
std::optional<Str> expandTabs(const Str &text, int tabSpaces, Poller &poll)
{
    using Ch = typename Str::value_type;
    const Ch *s = text.constData();
    const qsizetype n = text.size();
    // Each tab becomes between 1 and tabSpaces blanks, so n + tabs * (tabSpaces - 1) bounds the
    // output; with 3 tabs and tabSpaces 4 that is n + 9.
    const qsizetype tabs = std::count_if(s, s + n, [](Ch c) { return code(c) == '\t'; });
    Writer<Str> w(n + tabs * (tabSpaces - 1));
    Ch *d = w.d;
    // column carries across chunks and counts UTF-16 units since the last CR or LF.
    qsizetype column = 0;
    for (qsizetype i = 0; i < n; i += PollInterval) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        if constexpr (std::is_same_v<Ch, char>) {
            // From tab to tab: the bytes between go over in one copy and
            // the column is counted from the last line break among them.
            qsizetype k = i;
            while (k < stop) {
                const auto *hit = static_cast<const char *>(std::memchr(s + k, '\t', size_t(stop - k)));
                const qsizetype j = hit ? qsizetype(hit - s) : stop;
                std::memcpy(d, s + k, size_t(j - k));
                d += j - k;
                qsizetype from = k;
                // Only a break in [k, j) resets the column; without one, the copied bytes are
                // added to the column carried over from before.
                for (qsizetype q = j; q > k; --q) {
                    if (isBreak(s[q - 1])) {
                        column = 0;
                        from = q;
                        break;
                    }
                }
                for (qsizetype q = from; q < j; ++q)
                    column += columns(s[q]);
                k = j;
                if (k < stop) {
                    // Pads to the next multiple of tabSpaces. With tabSpaces 8 after "ab", column
                    // 2 gives 6 blanks and column becomes 8; a tab at column 8 gives a full 8.
                    const qsizetype blanks = tabSpaces - column % tabSpaces;
                    std::memset(d, ' ', size_t(blanks));
                    d += blanks;
                    column += blanks;
                    ++k;
                }
            }
            continue;
        }
        for (qsizetype k = i; k < stop; ++k) {
            const Ch c = s[k];
            if (code(c) == '\t') {
                const qsizetype blanks = tabSpaces - column % tabSpaces;
                for (qsizetype b = 0; b < blanks; ++b)
                    *d++ = make<Ch>(' ');
                column += blanks;
            } else {
                *d++ = c;
                column = isBreak(c) ? 0 : column + columns(c);
            }
        }
    }
    w.d = d;
    return w.take();
}

template <class Str>
std::optional<Str> removeTrailingBlanks(const Str &text, Poller &poll)
{
    using Ch = typename Str::value_type;
    const Ch *s = text.constData();
    const qsizetype n = text.size();
    Writer<Str> w(n);
    Ch *d = w.d;
    // Where the run of CR and LF characters at the end of the output begins.
    Ch *breakRunStart = w.begin;
    for (qsizetype i = 0; i < n; i += PollInterval) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        for (qsizetype k = i; k < stop; ++k) {
            const Ch c = s[k];
            if (isBreak(c)) {
                // A break after non-break output starts a new run, while a CR followed by an LF
                // stays in the same run.
                if (d == w.begin || !isBreak(d[-1]))
                    breakRunStart = d;
                // Only an LF removes blanks, so blanks before a lone CR or at the end of the text
                // stay. For "a \r\n", the CR is written first; at the LF the blank behind the run
                // is found, the CR moves back over it and the LF follows, giving "a\r\n".
                if (code(c) == '\n') {
                    Ch *from = breakRunStart;
                    while (from > w.begin && isBlankOrTab(from[-1]))
                        --from;
                    if (from < breakRunStart) {
                        // Only the breaks written since the run began move.
                        const qsizetype tail = d - breakRunStart;
                        std::memmove(static_cast<void *>(from), breakRunStart, tail * sizeof(Ch));
                        d = from + tail;
                        // The run now joins any breaks that stood before the
                        // removed blanks: the next LF looks past them too.
                        breakRunStart = from;
                        while (breakRunStart > w.begin && isBreak(breakRunStart[-1]))
                            --breakRunStart;
                    }
                }
            }
            *d++ = c;
        }
    }
    w.d = d;
    return w.take();
}

template <class Str>
std::optional<Str> removeIndent(const Str &text, Poller &poll)
{
    using Ch = typename Str::value_type;
    const Ch *s = text.constData();
    const qsizetype n = text.size();
    Writer<Str> w(n);
    Ch *d = w.d;
    bool afterLf = false;
    for (qsizetype i = 0; i < n; i += PollInterval) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        for (qsizetype k = i; k < stop; ++k) {
            const Ch c = s[k];
            // afterLf stays true while blanks and tabs are skipped, so the whole indent goes. The
            // first line has no LF before it and keeps its indent, and so does a line ended by a
            // CR alone.
            if (afterLf && isBlankOrTab(c))
                continue;
            afterLf = code(c) == '\n';
            *d++ = c;
        }
    }
    w.d = d;
    return w.take();
}

// With onlyAfterEmptyLine, the breaks are dropped only behind an LF that
// follows another LF and nothing but CRs (an empty line); otherwise behind
// every LF.
template <class Str>
std::optional<Str> dropBreaksAfterLf(const Str &text, bool onlyAfterEmptyLine, Poller &poll)
{
    using Ch = typename Str::value_type;
    const Ch *s = text.constData();
    const qsizetype n = text.size();
    Writer<Str> w(n);
    Ch *d = w.d;
    qsizetype i = 0;
    while (i < n) {
        if (!poll.at(i))
            return std::nullopt;
        const qsizetype stop = std::min(n, i + PollInterval);
        while (i < stop) {
            const Ch c = s[i++];
            *d++ = c;
            if (code(c) != '\n')
                continue;
            if (onlyAfterEmptyLine) {
                // The look-ahead passes CRs to find a second LF; only then is the line between
                // them empty. Those CRs and the second LF are kept and the breaks after them are
                // dropped, so "a\n\n\n\nb" becomes "a\n\nb".
                qsizetype j = i;
                while (j < n && code(s[j]) == '\r')
                    ++j;
                if (j >= n || code(s[j]) != '\n')
                    continue;
                while (i <= j)
                    *d++ = s[i++];
            }
            // Drops every CR and LF up to the next other character. In RemoveBlankLines this
            // happens behind each LF, so "a\r\n\r\n\r\nb" becomes "a\r\nb". A line holding blanks
            // stops the drop.
            while (i < n && isBreak(s[i]))
                ++i;
        }
    }
    w.d = d;
    return w.take();
}

} // namespace

// A list row is taken as the Mode value, so these entries, like modeDescriptions, follow the order
// of Mode.
QStringList TabSpace::modeNames()
{
    return {
        QStringLiteral("One space to one tab"),
        QStringLiteral("Multiple spaces to one tab"),
        QStringLiteral("One or multiple spaces to one tab"),
        QStringLiteral("Multiple spaces to one space"),
        QStringLiteral("One tab to one space"),
        QStringLiteral("One tab to multiple spaces"),
        QStringLiteral("Remove trailing spaces and tabs"),
        QStringLiteral("Remove line indent"),
        QStringLiteral("Multiple blank lines to one blank line"),
        QStringLiteral("Remove blank lines"),
    };
}

QStringList TabSpace::modeDescriptions()
{
    return {
        QStringLiteral("Replace spaces with tab characters."),
        QStringLiteral("Replace consecutive multiple spaces with a single tab character."),
        QStringLiteral("Replace single spaces or consecutive multiple spaces with a single tab character."),
        QStringLiteral("Replace consecutive multiple spaces with a single space."),
        QStringLiteral("Replace tab characters with spaces."),
        QStringLiteral("Replace tab characters with a variable number of spaces in order to mantain "
                       "tabulation. This algorythm uses the 'Tab spaces' setting to determine the number "
                       "of spaces to be inserted."),
        QStringLiteral("Remove spaces and tab characters at the end of each line."),
        QStringLiteral("Remove spaces and tab characters at the beginning of each line."),
        QStringLiteral("Replace consecutive multiple blank lines with a single blank line. Note that lines "
                       "containing only spaces or tabs are not considered blank."),
        QStringLiteral("Remove all blank lines. Note that lines containing only spaces or tabs are not "
                       "considered blank."),
    };
}

int TabSpace::tabSpacesSetting()
{
    return int(Settings::readInt(SettingKey::TabSpaces));
}

namespace {

template <class Str>
std::optional<Str> applyTo(TabSpace::Mode mode, const Str &text, int tabSpaces,
                           const TabSpace::KeepGoing &keepGoing)
{
    Poller poll(keepGoing);
    switch (mode) {
    case TabSpace::Mode::OneSpaceToTab:
        return replaceChar(text, ' ', '\t', poll);
    case TabSpace::Mode::MultipleSpacesToTab:
        return replaceBlankRuns(text, 2, '\t', poll);
    case TabSpace::Mode::AnySpacesToTab:
        return replaceBlankRuns(text, 1, '\t', poll);
    case TabSpace::Mode::MultipleSpacesToSpace:
        return replaceBlankRuns(text, 2, ' ', poll);
    case TabSpace::Mode::TabToSpace:
        return replaceChar(text, '\t', ' ', poll);
    case TabSpace::Mode::TabToSpaces:
        // A tabSpaces of 0 would divide by zero in column % tabSpaces, so anything below 1 falls
        // back to DefaultTabSpaces.
        return expandTabs(text, tabSpaces < 1 ? TabSpace::DefaultTabSpaces : tabSpaces, poll);
    case TabSpace::Mode::RemoveTrailingBlanks:
        return removeTrailingBlanks(text, poll);
    case TabSpace::Mode::RemoveIndent:
        return removeIndent(text, poll);
    case TabSpace::Mode::SqueezeBlankLines:
        return dropBreaksAfterLf(text, true, poll);
    case TabSpace::Mode::RemoveBlankLines:
        return dropBreaksAfterLf(text, false, poll);
    // A value outside the enumerators, such as an out-of-range int cast to Mode, gives nothing.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> TabSpace::apply(Mode mode, const QString &text, int tabSpaces, const KeepGoing &keepGoing)
{
    return applyTo(mode, text, tabSpaces, keepGoing);
}

std::optional<QByteArray> TabSpace::applyUtf8(Mode mode, const QByteArray &utf8, int tabSpaces,
                                              const KeepGoing &keepGoing)
{
    // The UTF-8 bytes run through the same templates with char units; columns(char) keeps the
    // columns of TabToSpaces counted in UTF-16 units.
    return applyTo(mode, utf8, tabSpaces, keepGoing);
}
