#pragma once
// The empty base of every view model. Models are made with new of their own type and held in a
// boost::shared_ptr<Model>, which deletes the type it was made with, so no virtual destructor is
// needed. It lives this low because models are filled below the views (the error catalogue, the
// server client).

namespace ZorivanLorix {

struct Model {};

} // namespace ZorivanLorix
