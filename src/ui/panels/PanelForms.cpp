#include "ui/panels/PanelForms.h"

#include <algorithm>

#include "ui/UIHelper.h"

namespace kestrel::ui {

}  // namespace kestrel::ui
