/*
 * Supplies the fixed text for a new unified document as one literal with CR LF breaks, so
 * detectPlatform finds the PC convention in a new document.
 */
#include "core/document/skeleton.h"

namespace Skeleton {

QString unifiedDocument()
{
    return QStringLiteral("<CsoundSynthesizer>\r\n"
                          "<CsOptions>\r\n"
                          "\r\n"
                          "</CsOptions>\r\n"
                          "<CsInstruments>\r\n"
                          "\r\n"
                          "</CsInstruments>\r\n"
                          "<CsScore>\r\n"
                          "\r\n"
                          "</CsScore>\r\n"
                          "</CsoundSynthesizer>");
}

} // namespace Skeleton
