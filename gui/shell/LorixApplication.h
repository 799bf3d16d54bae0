#pragma once

#include <QApplication>

// The GUI's application object. A file-open request from the desktop is swallowed: the start file
// comes on the command line only.
class LorixApplication : public QApplication {
    Q_OBJECT
public:
    LorixApplication(int& argc, char** argv);
    ~LorixApplication() override;

protected:
    bool event(QEvent* event) override;
};
