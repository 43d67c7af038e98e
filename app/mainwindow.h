#pragma once

#include <QWidget>

// The monitor's main window.
class TformMenuPrincipal : public QWidget
{
    Q_OBJECT

public:
    explicit TformMenuPrincipal(QWidget *parent = nullptr);
};
