#pragma once

// What became of a print job, in the words the user reads after the printer's name ("office:
// the printer does not accept jobs: Out of toner"). A job is printed only when the print system
// has it: it waits, is held by a stopped queue, is retried while the device does not answer, is
// printing or done. Before the job is drawn the queue is asked whether it exists, accepts jobs
// and has the paper; after the hand-over, where the job stands.

#include <QSizeF>
#include <QString>

#include <optional>

#include "platform/printsystem.h"

// Why the queue cannot take a job on the given paper now; nothing when it can.
std::optional<QString> QueueRefusal(const platform::PrintQueueState& queue,
                                    const QString& paperName, QSizeF paperMm);

// Why the print system does not have the job it was handed (refused at once, or cancelled or
// aborted since); nothing when it has it. queue is the queue's state after the hand-over: its
// message names the reason where it gives one.
std::optional<QString> HandOverProblem(const platform::PrintSubmission& submission,
                                       platform::PrintJobState state,
                                       const platform::PrintQueueState& queue);

// Whether a PDF file was written to its end (Qt's PDF writer does not report a failed write).
bool PdfComplete(const QString& path);
