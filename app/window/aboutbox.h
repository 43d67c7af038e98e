// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The text of "Acerca de": the program's name and version, its licence, and where the program
// and its capture helper are, with what the helper needs to capture.
QString AboutText();
// Shows it in a message box over the window.
void ShowAboutBox(QWidget *parent);
