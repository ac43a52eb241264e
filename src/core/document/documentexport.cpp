/*
 * Exports the document as plain text with PC, UNIX or Mac line endings, or as styled RTF or HTML.
 * conventionBytes converts the line endings, checks that every character can be encoded and gives
 * the bytes, which writeExport saves. styledBytes builds styled output whole. writeStyled streams
 * it instead: it writes a head, converts the pieces that the reader gives until it gives an empty
 * buffer, then writes a tail. Both writers pass a check that holds the document's file identity
 * and marks the name as chosen by the user.
 */
#include "core/document/documentexport.h"

#include "core/document/documentio.h"
#include "core/document/htmlwriter.h"
#include "core/base/lineendings.h"
#include "core/document/rtfwriter.h"
#include "core/system/appinfo.h"

#include <QIODevice>


namespace DocumentExport {

QString formatName(Format format)
{
    switch (format) {
    case Pc:
        return LineEndings::platformName(LineEndings::LineEnding::PC);
    case Unix:
        return LineEndings::platformName(LineEndings::LineEnding::Unix);
    case Mac:
        return LineEndings::platformName(LineEndings::LineEnding::Mac);
    case Rtf:
        return QStringLiteral("RTF");
    case Html:
        return QStringLiteral("HTML");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

QString dialogTitle(Format format)
{
    return QStringLiteral("Export to ") + formatName(format) + QStringLiteral(" format");
}

QString extension(Format format)
{
    switch (format) {
    case Rtf:
        return QStringLiteral(".rtf");
    case Html:
        return QStringLiteral(".html");
    default:
        // The plain-text formats add nothing, so their proposed name is the document's own path.
        return QString();
    }
}

QString proposedName(const QString &documentPath, Format format)
{
    // "song.csd" with Html gives "song.csd.html".
    return documentPath + extension(format);
}

QString pageTitle(const QString &documentPath)
{
    // "my song.csd" becomes "my song.csd" in double quotes.
    if (documentPath.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + documentPath + QLatin1Char('"');
    return documentPath;
}

bool conventionBytes(Format format, const QString &text, TextEncoding encoding, QByteArray &bytes, QString &error)
{
    error.clear();
    // Any format other than Unix or Mac gets PC line endings.
    const QString converted = format == Unix  ? LineEndings::toUnix(text)
                            : format == Mac ? LineEndings::toMac(text)
                                            : LineEndings::toPC(text);
    // The check runs on the converted text, so the reported position refers to it. On failure,
    // bytes is left untouched.
    const qsizetype bad = DocumentIo::firstUnencodable(converted, encoding);
    if (bad >= 0) {
        error = DocumentIo::unencodableMessage(converted, bad, encoding);
        return false;
    }
    // Every encoding other than Latin-1 is written as UTF-8.
    bytes = encoding == TextEncoding::Latin1 ? converted.toLatin1() : converted.toUtf8();
    return true;
}

QByteArray styledBytes(Format format, const StyledText &text, const QString &documentPath, TextEncoding encoding)
{
    // RTF uses neither the path nor the encoding.
    if (format == Rtf)
        return RtfWriter::document(text);
    return HtmlWriter::page(text, pageTitle(documentPath), AppInfo::title(), encoding);
}

bool writeStyled(const QString &path, Format format, const StyledText &look, const CellReader &read,
                 const QString &documentPath, TextEncoding encoding, QString &error,
                 const FileSaving::FileIdentity &document)
{
    // The user chose the name in the export's dialog, which asked before
    // what is there is replaced.
    FileSaving::Check check;
    check.document = document;
    check.chosen = true;
    return DocumentIo::saveDocumentWith(
        path,
        [&](QIODevice &file, QString &why) {
            const auto put = [&](const QByteArray &bytes) {
                if (file.write(bytes) == bytes.size())
                    return true;
                why = QStringLiteral("The file cannot be written (") + file.errorString() + QStringLiteral(").");
                return false;
            };
            HtmlWriter html(look, encoding);
            RtfWriter rtf(look);
            if (!put(format == Rtf ? rtf.head() : html.head(pageTitle(documentPath), AppInfo::title())))
                return false;
            // One buffer for the pieces read and one for what they become,
            // each kept from piece to piece.
            QByteArray cells;
            QByteArray out;
            for (;;) {
                // The reader fills cells; an empty buffer is the only thing that ends the loop.
                read(cells);
                if (cells.isEmpty())
                    break;
                // Clears the previous piece's output but keeps its memory for the next one.
                out.truncate(0);
                if (format == Rtf)
                    rtf.write(cells, out);
                else
                    html.write(cells, out);
                // A short write stops the export, with why naming the device's error.
                if (!put(out))
                    return false;
            }
            // The tail follows only once every piece has been written.
            return put(format == Rtf ? RtfWriter::tail() : HtmlWriter::tail());
        },
        error, &check);
}

bool writeExport(const QString &path, const QByteArray &bytes, QString &error, const FileSaving::FileIdentity &document)
{
    // The user chose the name in the export's dialog, which asked before
    // what is there is replaced.
    FileSaving::Check check;
    check.document = document;
    check.chosen = true;
    return DocumentIo::saveDocumentBytes(path, bytes, error, &check);
}

} // namespace DocumentExport
