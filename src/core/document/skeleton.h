#pragma once

#include <QString>

namespace Skeleton {

// The text of a new unified document: the root tag holding the options,
// instruments and score sections, each with one empty line inside, eleven
// lines separated by CR LF and no line break after the last.
QString unifiedDocument();

} // namespace Skeleton
