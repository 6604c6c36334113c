#pragma once

namespace korva::platform {

// Every timestamp a query returns is turned into local time, and while TZ is
// unset glibc reads the zone file again (a stat of /etc/localtime) on each
// such conversion: about a seventh of the time spent reading a long list.
// With TZ naming that same file, glibc reads it once. Same zone, same
// results; a TZ the user set is left alone. Call at the start of main, before
// any thread.
void PinLocalTimeZone();

} // namespace korva::platform
