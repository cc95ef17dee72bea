// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// Vornix's own icon at the sizes window managers and task bars ask for, from the resources.
QIcon VornixIcon();
