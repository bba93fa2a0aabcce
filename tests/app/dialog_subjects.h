#pragma once

// What every dialog of the program's list opens on in the tests that walk all of them.

#include "analysis/anlwindialogs.h"
#include "app/calibrationhost.h"
#include "app/printersettings.h"
#include "app/resource.h"
#include "app/ui/dialogcatalog.h"
#include "base/defaults.h"
#include "base/unitsorigin.h"
#include "calibration/calibrat.h"
#include "common/temp_dir.h"
#include "fake_sequence.h"
#include "objects/resobjseq.h"
#include "sequences/avisequence.h"
#include "sequences/dib.h"

// What the dialogs of the program open on: one camera of a document with an object sequence.
struct ProgramDialogSubjects {
  ProgramDialogSubjects() {
    document.AddFrameSequence(new FakeSequence("/data/gait/left.bld", 250, 200.0f, 640, 480));
    FrameSequence& camera = *document.Sequence(0);
    camera.SetCameraFile(folder.File("left.cam"), false);
    camera.SetFlag(kFlagLinearSizing, true);
    // The custom relation 1.25, so that its fields apply when left.
    camera.SetImageSize(1.0, 1.25, 640, 480);
    camera.sizingPoint1 = {50, 100};
    camera.sizingPoint2 = {250, 100};
    document.ObjectSequences()->NewSequence(0x101)->name = "Hip";
    videoData.framesPerSecond = 25.0f;
    videoData.frames = 120;
    videoData.width = 720;
    videoData.height = 576;
    defaults.Load();
    page.FromPrinter({4960, 7015, 600, 600, 210, 297}, std::nullopt);
    displayStyle.verticalFactor = "2.5";
    displayStyle.horizontalFactor = "1.0";
    displayStyle.fit = false;  // the sizing fields take input
  }

  testutil::TempDir folder;
  Resource document{FileName("/data/gait/run.par"), true};
  ResourceCalibrationHost calibrationHost{document};
  FS_Data videoData;
  AviFrameSequence video{"/data/videos/jump.avi", nullptr};
  AviPropertiesModel aviModel{videoData, 25.0, 24};
  DefaultValueStruct defaults;
  UnitsOrigin units;
  PrinterSettings page;
  CDIB dib;
  float rate = 25.0f;
  CoordinateTransfer coordinates;
  DisplayStyleTransfer displayStyle;
  DialogSubjects all{document, calibrationHost, video,       aviModel, defaults, units, page, dib,
                     rate,     coordinates,     displayStyle};
};
