#pragma once
// The users the tests act as beside the administrator they run as (who may remove and write everything):
// ids of no account on a test machine. A test that runs a call, the back end or a holder of a file as an
// ordinary user, or hands an entry to someone else, takes its users from here, so that every test means
// the same ones.

#include <sys/types.h>

namespace ZorivanLorix {
namespace testUsers {

// The ordinary user a test runs a platform call or the back end as, so that what the kernel lets such a user
// do shows.
inline constexpr uid_t kUser = 4242;
// Another user beside it: the owner of what the user may not change, or of a program that holds files the
// user's run meets.
inline constexpr uid_t kAnotherUser = 4243;
// A user no test plants files or shared segments for (PlantedSegment.h plants them for kAnotherUser), for a
// run whose own names must meet none that a test beside it planted.
inline constexpr uid_t kUnplantedUser = 4271;

} // namespace testUsers
} // namespace ZorivanLorix
