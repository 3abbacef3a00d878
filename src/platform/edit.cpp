#include "edit.h"

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
}

} // namespace platform
