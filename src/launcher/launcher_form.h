#pragma once

#include <QWidget>

class TTitlebar;

// The launcher's only window: never seen, it does the launcher's work when created.
class TLauncherForm : public QWidget {
    Q_OBJECT
  public:
    TLauncherForm();

  private:
    void FormCreate();

    TTitlebar* Titlebar1;
};
