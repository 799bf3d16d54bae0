#pragma once
// What the banner flow tells its owner: a banner request has ended (with or without a picture), the
// moment the language choice of a first start goes on to the settings.

namespace ZorivanLorix {

class IBannerFlowHost {
public:
    virtual ~IBannerFlowHost() = default;

    virtual void bannerSettled() = 0;
};

} // namespace ZorivanLorix
