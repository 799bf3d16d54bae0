/*
 * Builds the chain once and connects only its first step, so the signals of later steps must come
 * back to it through the links made by setNext. Run() keeps a fixed order: cut the old run's
 * waits, hide its views, then hand a new storage to the first step.
 */
#include "gui/controllers/restore/DeviceRestoreSequencer.h"

#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"
#include "gui/controllers/restore/IController.h"

namespace ZorivanLorix {

DeviceRestoreSequencer::DeviceRestoreSequencer(IWorkArea& work, QWidget* parentWidget,
                                               IntegrityCheckPopUp* integrityQuestion)
    : QObject(nullptr), m_builder(new DeviceRestoreWorkflowBuilder(work, parentWidget, integrityQuestion)) {
    m_builder->buildChain();
    m_firstStep = m_builder->getFirstStep();
    connect(m_firstStep, &IController::actionCancelled, this, &DeviceRestoreSequencer::actionCancelled);
    connect(m_firstStep, &IController::retry, this, &DeviceRestoreSequencer::Run);
    connect(m_firstStep, &IController::backSelected, this, &DeviceRestoreSequencer::backSelected);
}

DeviceRestoreSequencer::~DeviceRestoreSequencer() = default;

void DeviceRestoreSequencer::Run() {
    m_firstStep->abandonRun();
    // A run started again from a later step (its Retry) leaves none of that step's pages behind.
    m_firstStep->hideAllViews();
    // Drops only the sequencer's share of the old storage; a step that still holds it keeps it
    // alive until its own next run.
    m_storage.reset(new DeviceRestoreDataStorage);
    m_firstStep->run(m_storage);
}

void DeviceRestoreSequencer::hideAllViews() {
    if (m_firstStep)
        m_firstStep->hideAllViews();
}

} // namespace ZorivanLorix
