#pragma once
// The application object of the program Lorix (main.cpp); in-process tests make a plain one.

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
