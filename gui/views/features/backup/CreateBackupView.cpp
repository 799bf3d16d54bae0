#include "gui/views/features/backup/CreateBackupView.h"

#include <QEvent>
#include <QStringList>

#include "gui/views/features/backup/ui_CreateBackupView.h"

namespace ZorivanLorix {

namespace {
// What a backup's folder name may not hold; blanks, hyphens and underscores are fine.
const QStringList illegalNameCharacters{
    QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral(":"), QStringLiteral("*"), QStringLiteral("?"),
    QStringLiteral("\""), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("|"), QStringLiteral("."),
    QStringLiteral(","),  QStringLiteral("`"), QStringLiteral("~"), QStringLiteral("!"), QStringLiteral("@"),
    QStringLiteral("#"),  QStringLiteral("$"), QStringLiteral("%"), QStringLiteral("^"), QStringLiteral("&"),
    QStringLiteral("("),  QStringLiteral(")"), QStringLiteral("="), QStringLiteral("+"), QStringLiteral("["),
    QStringLiteral("]"),  QStringLiteral("{"), QStringLiteral("}"), QStringLiteral(";"), QStringLiteral("'")};
// A backup's folder holds its description "<name>.xml", and a folder entry takes 255 bytes at most.
const qsizetype kLongestBackupNameBytes = 251;
} // namespace

CreateBackupView::CreateBackupView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CreateBackupView) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CreateBackupView"));
    setAccessibleName(QStringLiteral("ZorivanLorix::CreateBackupView"));
    m_ui->backupNameTooLong->hide();
}

CreateBackupView::~CreateBackupView() = default;

void CreateBackupView::setName(const QString& name) {
    m_ui->backupNameLineEdit->setText(name);
    // The field does not signal a text equal to the one it has.
    on_backupNameLineEdit_textChanged(m_ui->backupNameLineEdit->text());
}

QString CreateBackupView::getName() const {
    return m_ui->backupNameLineEdit->text().trimmed();
}

bool CreateBackupView::containsIllegalCharacter(const QString& text) {
    for (const QString& character : illegalNameCharacters) {
        if (text.contains(character))
            return true;
    }
    return false;
}

void CreateBackupView::on_nextButton_clicked() {
    hide();
    const QString name = getName();
    if (!name.isEmpty())
        Q_EMIT createBackup(name);
}

void CreateBackupView::on_quitButton_clicked() {
    hide();
}

void CreateBackupView::on_backupNameLineEdit_textChanged(QString text) {
    const QString name = text.trimmed();
    // The field counts characters, the folder bytes: a name of letters outside the Latin alphabet fits
    // the field and not the folder, and the user is told why Next stays off.
    const bool tooLong = name.toUtf8().size() > kLongestBackupNameBytes;
    m_ui->backupNameTooLong->setVisible(tooLong);
    m_ui->nextButton->setEnabled(!name.isEmpty() && !containsIllegalCharacter(name) && !tooLong);
}

void CreateBackupView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix
