#pragma once

#include <QFont>

// "新細明體" where it exists, else the Ming faces that Linux systems ship.
QFont MingFont(double pointSize, bool bold = false);
