#pragma once

// `Check权限`: whether the logged-in user holds a right, read afresh at
// every call.

#include <QString>

namespace vrmx {

// Whether the logged-in user (Session::app().YHname) holds `right`, one of
// the 32 rights columns of 用户. Read afresh at every call, so a change of
// rights counts from the next command. A right that cannot be read — a name
// outside the fixed list, no row for the user, a database without that
// column, a Null value — is not held. Other database failures are raised.
bool Check权限(const QString& right);

} // namespace vrmx
