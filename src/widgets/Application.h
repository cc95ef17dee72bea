#pragma once

class QApplication;

// Application-wide set-up shared by the program and its GUI tests: Qt's own
// Traditional Chinese texts, so context menus and message-box buttons match the window.
void InstallTranslations(QApplication& app);
