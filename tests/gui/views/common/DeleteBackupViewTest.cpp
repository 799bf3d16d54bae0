// The confirmation question: OK hands on the kept argument and leaves the page to its receivers,
// Cancel hides it after its receivers ran, and a language change puts the captions back.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/common/DeleteBackupView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// The question's top, body and bottom are drawn as one frame: their right edges lie in one column.
TEST(DeleteBackupViewTest, TheQuestionIsOneClosedFrame) {
    EnglishLook look;
    QWidget workArea;
    auto* view = new DeleteBackupView(&workArea);
    view->setQuestionText(QStringLiteral("Do you really want to delete the file \"drive.kml\"?"));
    workArea.resize(view->size());
    workArea.show();
    EnglishLook::save(workArea, QStringLiteral("DeleteBackupView"));
    const QImage picture = workArea.grab().toImage();
    const auto rightEdge = [&picture](QWidget* widget) {
        const int y = widget->geometry().center().y();
        int edge = -1;
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 240)
                edge = x;
        }
        return edge;
    };
    const int top = rightEdge(child<QWidget>(*view, "holderTop"));
    EXPECT_EQ(rightEdge(child<QWidget>(*view, "messageFrame")), top);
    EXPECT_EQ(rightEdge(child<QWidget>(*view, "holderBottom")), top);
}

TEST(DeleteBackupViewTest, OkHandsOnTheKeptArgumentAndCancelHidesAfterItsReceivers) {
    QWidget workArea;
    auto* view = new DeleteBackupView(&workArea);
    workArea.show();
    QSignalSpy operation(view, &DeleteBackupView::callBackupOperation_signal);
    auto* ok = child<QPushButton>(*view, "okPushButton");
    auto* cancel = child<QPushButton>(*view, "cancelPushButton");

    ok->click();
    view->setOperationArgument(QStringLiteral("<b>x</b>"));
    view->setQuestionText(QStringLiteral("Delete %1?").arg(QStringLiteral("<b>x</b>").toHtmlEscaped()));
    ok->click();
    ok->click();
    ASSERT_EQ(operation.count(), 3);
    EXPECT_EQ(operation[0][0].toString(), "");
    EXPECT_EQ(operation[2][0].toString(), "<b>x</b>");
    EXPECT_TRUE(view->isVisible()) << "OK leaves closing to its receivers";
    // The name shows as the user typed it.
    auto* question = child<QLabel>(*view, "questionLabel");
    EXPECT_TRUE(question->text().contains("&lt;b&gt;x&lt;/b&gt;"));

    QObject::connect(view, &DeleteBackupView::cancelButton_clicked, view, &QWidget::show);
    cancel->click();
    EXPECT_FALSE(view->isVisible()) << "the page hides itself after its receivers";

    view->setOkButtonText(QStringLiteral("Delete"));
    view->show();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(view, &change);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(ok->text(), "1022||Ok");
    EXPECT_EQ(cancel->text(), "1021||Cancel");
    EXPECT_EQ(question->text(), "");
    ok->click();
    EXPECT_EQ(operation.last()[0].toString(), "<b>x</b>") << "the argument outlives the question";
}

} // namespace
} // namespace ZorivanLorix
