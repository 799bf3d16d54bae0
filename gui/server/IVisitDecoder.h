#pragma once
// A decoder as a page's visit (PictureVisit.h) knows it: one whose decode under way for the visit the
// visit's end stops at once. The visit knows no more of it, so that it lies below whatever decodes for it.

namespace ZorivanLorix {

class PictureVisit;

class IVisitDecoder {
public:
    virtual ~IVisitDecoder() = default;
    // From any thread: stops the decode under way when it is one for that visit; nothing is waited for.
    virtual void cancel(const PictureVisit* visit) = 0;
};

} // namespace ZorivanLorix
