#pragma once
// A menu flow's table of closes kept for the end of a back-end run: each case starts one operation of a
// new flow, and runs three times, the close's question never asked (no close), given up (Cancel) and
// taken (OK). A flow's test lists only its cases.

#include <gtest/gtest.h>

#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeptClose.h"

namespace ZorivanLorix {

template <typename Flow> struct KeptCloseRuns {
    // The operation that starts the flow's first back-end run, how that run ends, the user's answer to
    // its failure, and the runs the flow makes when no close comes.
    struct Case {
        const char* name;
        std::function<void(Flow&)> start;
        int exitCode;        // 0: the operation ends well
        int failureAnswer;   // what the failure's error window is answered with
        QStringList goingOn; // the runs without a close, the first one's under way at the close
    };

    KeptClose& kept;
    CommandManagerDouble& commands;
    ErrorDialogDouble& dialog;
    FeatureProgressDouble& progress;
    // A new flow for each run, given its peers.
    std::function<std::unique_ptr<Flow>()> make;
    // Optional: looks at the new flow before the run, and gives the check of what it saw after it.
    std::function<std::function<void()>(Flow&)> watch;

    // The close is asked for while the first run is under way: its failure is shown whatever the answer,
    // the question comes once, and an OK starts nothing after the run under way.
    template <std::size_t N> void check(const Case (&cases)[N]) const {
        for (const Case& c : cases) {
            for (const CloseAnswer answer : {CloseAnswer::None, CloseAnswer::Cancel, CloseAnswer::Ok}) {
                SCOPED_TRACE(std::string(c.name) + ", " + closeAnswerName(answer));
                const std::unique_ptr<Flow> own = make();
                const std::function<void()> seen = watch ? watch(*own) : std::function<void()>();
                commands.calls.clear();
                dialog.shown.clear();
                dialog.answers = {c.failureAnswer};
                progress.outcomes.clear();
                if (c.exitCode)
                    progress.outcomes = {{-1, c.exitCode}};
                kept.answer = answer;
                c.start(*own);
                if (answer != CloseAnswer::None)
                    kept.exit.requestExit();
                progress.finish();
                EXPECT_EQ(dialog.shown,
                          c.exitCode ? QStringList{QStringLiteral("CB%1").arg(c.exitCode)} : QStringList());
                EXPECT_EQ(commands.calls, answer == CloseAnswer::Ok ? c.goingOn.mid(0, 1) : c.goingOn);
                EXPECT_EQ(kept.questions, answer == CloseAnswer::None ? 0 : 1);
                if (seen)
                    seen();
                kept.forget();
            }
        }
    }
};

} // namespace ZorivanLorix
