// World points of the project sequences from the image points of the videos, image points of
// the body model's results from their world points, and the exchange of defaults with the
// body-model library.

#include <vector>

#include "base/application.h"
#include "base/defaults.h"
#include "base/document.h"
#include "base/messages.h"
#include "calibration/reconstruct.h"
#include "objects/bodymodel.h"
#include "objects/docaccess.h"
#include "objects/objects_ids.h"
#include "objects/resobjseq.h"
#include "objects/stickfigure.h"
#include "objects/subobjseq.h"
#include "platform/library.h"
#include "sequences/framesequence.h"

namespace {

// Room for a name the library hands back.
constexpr int kModelNameSize = 256;
// Default coordinates of the library are in units of 1/10000 of the frame size.
constexpr double kModelCoordScale = 10000.0;

// Every library wrapper below goes through this, so each returns nothing or false when the library
// is missing or not loaded, or the model id is 0.
template <typename F>
F Lookup(const BodyModel& m, const char* name) {
  return m.IsLoaded() ? m.library->Function<F>(name) : nullptr;
}

// Callers always get a sub-sequence: the video's existing one of that number, or one added for it.
SubObjectSequence& SubIn(FrameSequence& video, std::int32_t number) {
  SubObjectSequences& subs = objdoc::SubsOf(video);
  SubObjectSequence* s = subs.Find(number);
  return s ? *s : *subs.Add(number);
}

}  // namespace

// A null document gives model id 0, which IsLoaded treats as no model.
BodyModel BodyModel::Of(const Document* doc) {
  return {ObjectModelLibrary(), doc ? doc->ModelId() : 0u};
}

bool BodyModel::IsLoaded() const { return library && library->IsLoaded() && id != 0; }

std::optional<ModelObjectDefaults> BodyModel::GetObjectDefaults(std::int32_t number) const {
  auto f = Lookup<BM_GetObjectDefaultsFn>(*this, "BM_GetObjectDefaults");
  if (!f) return std::nullopt;
  char name[kModelNameSize] = {};
  ModelObjectDefaults d;
  // False from the library means it has no defaults for that number.
  if (!f(id, number, name, kModelNameSize, d.values.data())) return std::nullopt;
  // Ends the string even when the library filled the whole buffer without a terminator.
  name[kModelNameSize - 1] = 0;
  d.name = name;
  return d;
}

bool BodyModel::GetDefaultCoord(std::int32_t number, double xyz[3]) const {
  auto f = Lookup<BM_GetDefaultCoordFn>(*this, "BM_GetDefaultCoord");
  return f && f(id, number, &xyz[0], &xyz[1], &xyz[2]) != 0;
}

std::optional<ModelResultDefaults> BodyModel::GetCMDefaults(std::int32_t number) const {
  auto f = Lookup<BM_GetCMDefaultsFn>(*this, "BM_GetCMDefaults");
  if (!f) return std::nullopt;
  char name[kModelNameSize] = {};
  ModelResultDefaults d;
  if (!f(id, number, name, kModelNameSize, &d.color, &d.style, &d.width, &d.height)) {
    return std::nullopt;
  }
  name[kModelNameSize - 1] = 0;
  d.name = name;
  return d;
}

std::optional<std::uint32_t> BodyModel::GetConnectionDefaults(std::int32_t a,
                                                              std::int32_t b) const {
  auto f = Lookup<BM_GetConnectionDefaultsFn>(*this, "BM_GetConnectionDefaults");
  std::uint32_t color = 0;
  if (!f || !f(id, a, b, 0, &color)) return std::nullopt;
  return color;
}

bool BodyModel::SetObjectDefaults(std::int32_t number, const ModelObjectDefaults& d) const {
  auto f = Lookup<BM_SetObjectDefaultsFn>(*this, "BM_SetObjectDefaults");
  return f && f(id, number, d.name.c_str(), d.values.data()) != 0;
}

bool BodyModel::SetDefaultCoord(std::int32_t number, double x, double y, double z) const {
  auto f = Lookup<BM_SetDefaultCoordFn>(*this, "BM_SetDefaultCoord");
  return f && f(id, number, x, y, z) != 0;
}

bool BodyModel::SetCMDefaults(std::int32_t number, const ModelResultDefaults& d) const {
  auto f = Lookup<BM_SetCMDefaultsFn>(*this, "BM_SetCMDefaults");
  return f && f(id, number, d.name.c_str(), d.color, d.style, d.width, d.height) != 0;
}

bool BodyModel::SetConnectionDefaults(std::int32_t a, std::int32_t b, std::uint32_t color) const {
  auto f = Lookup<BM_SetConnectionDefaultsFn>(*this, "BM_SetConnectionDefaults");
  return f && f(id, a, b, 0, color) != 0;
}

// Only indices 0 to 3 name an algorithm; any other gives none, and ApplyModelDefaults then keeps
// the sequence's own algorithm.
std::optional<std::uint32_t> AlgorithmFromModelIndex(std::int32_t index) {
  switch (index) {
    case 0:
      return algorithm::kManual;
    case 1:
      return algorithm::kTextureTracking;
    case 2:
      return algorithm::kCrossCorrelation;
    case 3:
      return algorithm::kSSD;
    default:
      return std::nullopt;
  }
}

// Every algorithm other than the first three maps to 3, so any id yields an index.
std::int32_t ModelIndexFromAlgorithm(std::uint32_t id) {
  switch (id) {
    case algorithm::kManual:
      return 0;
    case algorithm::kTextureTracking:
      return 1;
    case algorithm::kCrossCorrelation:
      return 2;
    default:
      return 3;
  }
}

bool ResObjectSequence::GetModelDefaultCoord() const {
  const BodyModel model = BodyModel::Of(GetDocument());
  if (!model.IsLoaded()) return false;
  // Model-result sequences other than the centre-of-mass and segment kinds count as having a
  // default without asking the library.
  if (flags & seqmask::kModelResults & ~(seqflag::kCenterOfMassKind | seqflag::kSegmentKind)) {
    return true;
  }
  // Only the call's success matters here; the coordinates are dropped.
  double xyz[3];
  return model.GetDefaultCoord(number, xyz);
}

namespace {

// The frames a recomputation covers: one frame, or all of the document's for frame 0.
std::pair<int, int> FrameRange(int frame, const Document* doc) {
  // Frame 5 gives 5..5; frame 0 with 300 frames gives 1..300; with no document the range is 1..0
  // and loops run zero times.
  return frame > 0 ? std::make_pair(frame, frame)
                   : std::make_pair(1, doc ? doc->MaxFrameCount() : 0);
}

}  // namespace

void ResObjectSequences::ComputeWorldPoints(int frame) {
  const auto [first, last] = FrameRange(frame, GetDocument());
  SequenceIterator it(*this, seqmask::kOrdinary);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next())
    for (int f = first; f <= last; ++f) CollectModelCoords(*s, f);
}

void ResObjectSequences::PlaceWrittenPoints(const std::vector<WrittenWorldPoint>& points) {
  for (const WrittenWorldPoint& p : points)
    if (p.sequence && p.sequence->Passes(seqmask::kOrdinary))
      PlaceModelPoints(*p.sequence, p.frame, p.created);
}

// With several videos the world point is triangulated from each calibrated video holding a valued
// point of that number; with one video its image point goes through that video's image-to-world
// conversion; with none the sequence is left as it is.
void ResObjectSequences::CollectModelCoords(ResObjectSequence& s, int frame) {
  Document* doc = document_;
  if (!doc || !doc->CanReconstruct() || frame < 1) return;
  const int videos = doc->SequenceCount();
  if (videos > 1) {
    std::vector<CameraView> views;
    for (int i = 0; i < videos; ++i) {
      FrameSequence* video = doc->Sequence(i);
      if (!video->IsCalibrated()) continue;
      const ObjectBase* p = PointWithValue(objdoc::SubsOf(*video).Find(s.number), frame);
      if (p) views.push_back({&video->camera, &video->result, p->x, p->y});
    }
    float world[3];
    // Two views are the least for a triangulation: three videos, one uncalibrated and one without
    // the point, leave one view, and the frame's world point is removed.
    if (views.size() < 2 || !ReconstructPoint3D(views, world)) {
      s.RemoveObject(frame);
      return;
    }
    s.AddPoint(frame, world[0], world[1], world[2]);
  } else if (videos == 1) {
    FrameSequence* video = doc->Sequence(0);
    const SubObjectSequence* sub = objdoc::SubsOf(*video).Find(s.number);
    // A missing coordinate passes the linear conversion as missing.
    const ObjectBase* p = sub ? sub->ItemAt(frame) : nullptr;
    if (!p) {
      s.RemoveObject(frame);
      return;
    }
    float world[3];
    video->ImageToWorld(world, p->x, p->y);
    s.AddPoint(frame, world[0], world[1], world[2]);
  }
}

// Projects a sequence's world point back into the videos' sub-sequences, adding sub-sequences as
// needed.
void ResObjectSequences::PlaceModelPoints(ResObjectSequence& s, int frame, bool keepExisting) {
  const ObjectBase* p = PointWithValue(&s, frame);
  const int videos = objdoc::VideoCount(document_);
  if (!p || videos == 0) return;
  // A point the view holds already (measured, or placed before) stays when asked to.
  const auto keeps = [&](FrameSequence& video) {
    const SubObjectSequence* sub = objdoc::SubsOf(video).Find(s.number);
    return keepExisting && sub && sub->ItemAt(frame);
  };
  // A single video uses the scaled conversion from x and y alone, so a missing depth does not stop
  // it.
  if (videos == 1) {
    FrameSequence* video = objdoc::Video(document_, 0);
    if (keeps(*video)) return;
    float image[3] = {0, 0, 0};
    video->WorldToImageScaled(image, p->x, p->y);
    SubIn(*video, s.number).AddPoint(frame, image[0], image[1], 0);
    return;
  }
  // No camera sees a point without its depth.
  if (p->z == kMissingCoordinate) return;
  for (int i = 0; i < videos; ++i) {
    FrameSequence* video = objdoc::Video(document_, i);
    // Uncalibrated videos get no projected point.
    if (!video->IsCalibrated() || keeps(*video)) continue;
    float image[3] = {0, 0, 0};
    video->WorldToImage(image, p->x, p->y, p->z);
    SubIn(*video, s.number).AddPoint(frame, image[0], image[1], 0);
  }
}

// Takes the library's defaults into the document: names, looks, algorithms and limits of ordinary
// sequences, their templates and a point at the current frame in each video (or only onlyVideo),
// looks of model-result sequences, and connection colours.
void ResObjectSequences::ApplyModelDefaults(const BodyModel& model, FrameSequence* onlyVideo) {
  if (!model.IsLoaded()) return;
  const int frame = objdoc::CurrentFrame(document_);
  std::vector<FrameSequence*> videos;
  if (onlyVideo) {
    videos.push_back(onlyVideo);
  } else {
    for (int i = 0; i < objdoc::VideoCount(document_); ++i)
      videos.push_back(objdoc::Video(document_, i));
  }
  using D = ModelObjectDefaults;
  for (SequenceIterator it(*this, seqmask::kOrdinary); ResObjectSequence* s = it.Current();
       it.Next()) {
    const auto d = model.GetObjectDefaults(s->number);
    double xyz[3];
    // Both object defaults and a default coordinate are needed; lacking either, the sequence keeps
    // everything it had.
    if (!d || !model.GetDefaultCoord(s->number, xyz)) continue;
    const auto& v = d->values;
    s->name = d->name;
    s->SetColor(static_cast<ColorValue>(v[D::kColor]));
    s->style = v[D::kStyle];
    s->markerWidth = v[D::kWidth];
    s->markerHeight = v[D::kHeight];
    if (auto a = AlgorithmFromModelIndex(v[D::kAlgorithm])) s->algorithm = *a;
    // A negative value in either limit leaves both of the sequence's limits unchanged.
    if (v[D::kHorizontalLimit] >= 0 && v[D::kVerticalLimit] >= 0) {
      s->horizontalLimit = v[D::kHorizontalLimit];
      s->verticalLimit = v[D::kVerticalLimit];
    }
    for (FrameSequence* video : videos) {
      SubObjectSequence& sub = SubIn(*video, s->number);
      // The template's offset, size and shape are taken together, and only when both dimensions
      // are positive.
      if (v[D::kTemplateWidth] > 0 && v[D::kTemplateHeight] > 0) {
        sub.xOffset = v[D::kTemplateXOffset];
        sub.yOffset = v[D::kTemplateYOffset];
        sub.SetSize(v[D::kTemplateWidth], v[D::kTemplateHeight]);
        sub.shape = v[D::kTemplateShape];
      }
      // Default coordinates are in 1/10000 of the frame: x = 5000 on a video 640 wide gives image
      // x 320.
      sub.AddPoint(frame, static_cast<float>(xyz[0] / kModelCoordScale * video->Width()),
                   static_cast<float>(xyz[1] / kModelCoordScale * video->Height()), 0);
    }
  }
  for (SequenceIterator it(*this, seqmask::kModelResults); ResObjectSequence* s = it.Current();
       it.Next()) {
    const auto d = model.GetCMDefaults(s->number);
    if (!d) continue;
    s->name = d->name;
    s->SetColor(d->color);
    s->style = d->style;
    s->markerWidth = d->width;
    s->markerHeight = d->height;
  }
  // Connections the library has no colour for keep theirs.
  for (const auto& pair : Figure().AllConnections()) {
    if (auto c = model.GetConnectionDefaults(pair->first->number, pair->second->number)) {
      pair->color.color = *c;
    }
  }
}

// The reverse of ApplyModelDefaults: the document's sequences go into the library, with this
// video's (owner_) templates and its points at the current frame as default coordinates.
void SubObjectSequences::StoreModelDefaults(const BodyModel& model) const {
  Document* doc = GetDocument();
  ResObjectSequences* all = doc ? doc->ObjectSequences() : nullptr;
  if (!all || !model.IsLoaded() || !owner_) return;
  const int frame = doc->CurrentFrame();
  bool missing = false;
  using D = ModelObjectDefaults;
  for (SequenceIterator it(*all, seqmask::kOrdinary); ResObjectSequence* s = it.Current();
       it.Next()) {
    double xyz[3];
    // Only numbers the library already has a coordinate for are written; the coordinate read is
    // not used.
    if (!model.GetDefaultCoord(s->number, xyz)) continue;
    const SubObjectSequence* sub = Find(s->number);
    D d;
    d.name = s->name;
    // A sequence without a sub-sequence in this video hands on zero template size, offsets and
    // shape.
    d.values = {static_cast<std::int32_t>(s->color),
                s->style,
                s->markerWidth,
                s->markerHeight,
                ModelIndexFromAlgorithm(s->algorithm),
                s->horizontalLimit,
                s->verticalLimit,
                sub ? sub->width : 0,
                sub ? sub->height : 0,
                sub ? sub->xOffset : 0,
                sub ? sub->yOffset : 0,
                sub ? sub->shape : 0};
    model.SetObjectDefaults(s->number, d);
    // A point without value has no position to hand on.
    const ObjectBase* p = PointWithValue(sub, frame);
    // Image x 320 on a video 640 wide stores 5000; a video without size would divide by zero, so
    // it counts as missing like a point without value.
    if (p && owner_->Width() > 0 && owner_->Height() > 0) {
      model.SetDefaultCoord(s->number, p->x * kModelCoordScale / owner_->Width(),
                            p->y * kModelCoordScale / owner_->Height(), 0);
    } else {
      missing = true;
    }
  }
  for (SequenceIterator it(*all, seqmask::kModelResults); ResObjectSequence* s = it.Current();
       it.Next()) {
    model.SetCMDefaults(s->number, {s->name, s->color, s->style, s->markerWidth, s->markerHeight});
  }
  for (const auto& pair : all->Figure().AllConnections()) {
    model.SetConnectionDefaults(pair->first->number, pair->second->number, pair->color.color);
  }
  // One warning after everything is stored; the other defaults of the sequences concerned were
  // written regardless.
  if (missing)
    ErrorMessage(objects_ids::kModelWarningCaption, objects_ids::kModelObjectsNotInFrame);
}
