/*
 * Asks a yes-or-no question and holds the caller in a nested event loop: ask() runs runQuestion(),
 * the button slots record the answer and leave the loop, and runQuestion() then unlocks the work
 * area and hides the box.
 */
#include "gui/views/common/IntegrityCheckPopUp.h"

#include <QCoreApplication>

#include "gui/core/IWorkArea.h"
#include "gui/views/common/ui_IntegrityCheckPopUp.h"

namespace ZorivanLorix {

namespace {
// Takes keys already marked with QT_TRANSLATE_NOOP, since the translation scanner cannot see a
// literal behind a variable; both must name the same context.
QString tr_(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::IntegrityCheckPopUp", key);
}
} // namespace

IntegrityCheckPopUp::IntegrityCheckPopUp(QWidget* parent) : QWidget(parent), m_ui(new Ui::IntegrityCheckPopUp) {
    m_ui->setupUi(this);
    hide();
    Q_EMIT hidden();
}

IntegrityCheckPopUp::~IntegrityCheckPopUp() = default;

bool IntegrityCheckPopUp::ask() {
    runQuestion();
    return m_answer;
}

void IntegrityCheckPopUp::runQuestion() {
    m_ui->label->setText(tr_(QT_TRANSLATE_NOOP("ZorivanLorix::IntegrityCheckPopUp",
                                               "1809||Perform System Integrity Check after installation?")));
    m_ui->yes->setText(tr_(QT_TRANSLATE_NOOP("ZorivanLorix::IntegrityCheckPopUp", "1810||Yes")));
    m_ui->no->setText(tr_(QT_TRANSLATE_NOOP("ZorivanLorix::IntegrityCheckPopUp", "1811||No")));
    // The pointer is read once: the question's own loop may outlast a work area given meanwhile.
    IWorkArea* work = m_work;
    if (work)
        work->disableAllButtons();
    // Counts as aborted until a button answers.
    m_aborted = true;
    Q_EMIT shown();
    raise();
    show();
    m_loop.exec();
    if (work)
        work->enableAllButtons();
    m_loop.exit();
    hide();
    Q_EMIT hidden();
}

// m_aborted is already true while a question waits, so it needs no setting here. The resumed
// runQuestion() hides and sends hidden() once more, so receivers must bear repeats.
void IntegrityCheckPopUp::abort() {
    m_loop.exit();
    hide();
    Q_EMIT hidden();
}

void IntegrityCheckPopUp::on_yes_clicked() {
    m_answer = true;
    m_aborted = false;
    m_loop.exit();
}

void IntegrityCheckPopUp::on_no_clicked() {
    m_answer = false;
    m_aborted = false;
    m_loop.exit();
}

} // namespace ZorivanLorix
