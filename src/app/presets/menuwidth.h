#pragma once

class QMenu;

namespace MenuWidth {

// Makes a menu whose items read "text<TAB>description" as wide as its two
// columns need: the styles reserve the right-hand column twice, which
// leaves a gap as wide as the longest description between the columns.
void fitTwoColumns(QMenu *menu);

} // namespace MenuWidth
