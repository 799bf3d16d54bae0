#pragma once
// Where a picture downloader (PixmapFromUrlService.h) hands each completed picture when it was given a
// target: the banner (BannerService.h). The downloader knows the banner by this alone, so that the banner,
// which downloads through one, lies above it.

class QPixmap;

namespace ZorivanLorix {

class IBannerPixmapTarget {
public:
    virtual ~IBannerPixmapTarget() = default;
    // The picture of a completed download (null or without a picture as the downloader's own); not owned.
    virtual void setBannerPixmap(QPixmap* pixmap) = 0;
};

} // namespace ZorivanLorix
