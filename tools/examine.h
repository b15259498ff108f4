// The inspectors of `kolva-tool inspect KIND ...`, one per file kind. Each gets the arguments after
// its kind and returns the exit status: 0 a sound file, 1 a damaged or unreadable one (one line per
// fault on stderr), 2 wrong usage.
#pragma once

#include <string>
#include <vector>

namespace kolva::tool {

// inspect keyed FILE --key K [--dups] [--entries]   (an index file)
// inspect keyed FILE [--record-length L]             (a data file)
int InspectKeyed(const std::vector<std::string>& args);

// inspect archive DIR   (the installation archive k_olvaD.000 / k_olvaD.dat in DIR)
int InspectArchive(const std::vector<std::string>& args);

// inspect master FILE   (the master record stamm.dat)
int InspectMaster(const std::vector<std::string>& args);

// inspect catalogue FILE   (the message catalogue text.txt)
int InspectCatalogue(const std::vector<std::string>& args);

}  // namespace kolva::tool
