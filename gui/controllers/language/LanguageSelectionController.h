#pragma once
// The first start of the program: the language list with flags, the chosen language and its country
// stored (the translation follows at once), the check for a newer program, the maker's site for the
// user's locale, and last the notice on the anonymous transmission of usage data, whose Next switches
// the transmission on and hands the start back to the shell.

#include <QObject>
#include <QString>

#include "gui/controllers/ControllerPeers.h"

namespace ZorivanLorix {

class DataTransmissionConfirmationView;
class LanguageSelectionView;

class LanguageSelectionController : public QObject {
    Q_OBJECT
public:
    // The settings store, the query manager and the progress monitor are the program's own, taken by init,
    // unless a test gives others.
    explicit LanguageSelectionController(const ControllerPeers& managers = {});
    ~LanguageSelectionController() override;

    // Both views are required; without them the start ends with the critical error.
    void init(LanguageSelectionView* languageView, DataTransmissionConfirmationView* consentView);
    // Fills the list and shows it over the window.
    void ShowView();
    // Every language that has a country of its code, in the order of their names.
    void fillLanguageList();

Q_SIGNALS:
    void languageSelectionFinished();
    void enableAllButtons_signal();

public Q_SLOTS:
    void SetLanguage(QString name);
    void EnableDataTransmission();
    void CheckLorixVersionFinishSlot();
    void CallResolveSiteFinishSlot();

private:
    void showConsent();

    LanguageSelectionView* m_languageView = nullptr;
    DataTransmissionConfirmationView* m_consentView = nullptr;
    ControllerPeers m_peers;
    // A query the manager refused never finishes: its answer is taken as a lost connection.
    bool m_querySent = false;
};

} // namespace ZorivanLorix
