#pragma once

// The 3D window beside its angle panel, as the analysis layout frames them, showing the walker
// at frame 10; not shown yet, so that a test can place it first.

#include <QHBoxLayout>
#include <QWidget>

#include "analysis/ui/dreidanlwin.h"
#include "analysis/ui/winkelangebendb.h"
#include "platform/message_service.h"
#include "stick_figures.h"

struct StickFigureWindow {
  StickFigureWindow() : d(60) {
    MakeWalker(d);
    d.doc.currentFrame = 10;
    frame.resize(560, 420);
    auto* layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    win = new DreiDAnlWin(&frame, "1. Analysis / walk", 10, &d.doc);
    dialog = new WinkelAngebenDB(&frame);
    win->SetAngleDialog(dialog);
    dialog->SetWindow3D(win);
    layout->addWidget(win, 1);
    layout->addWidget(dialog, 0);
  }

  platform::RecordingMessageService messages;
  StickFigureDocument d;
  QWidget frame;
  DreiDAnlWin* win;
  WinkelAngebenDB* dialog;
};
