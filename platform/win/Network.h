// Whether the program runs remotely or from a network share.
#pragma once

#include <string>

namespace cv {

// The session is a remote desktop session. There is no such session kind
// here: always false.
bool RemoteSession();

// The named file or folder lies on a network file system (NFS, SMB/CIFS,
// AFS, NCP, GPFS, Lustre), or the name is a network (UNC) name beginning with
// two backslashes. False for a name that cannot be examined.
bool PathIsOnNetworkShare(const std::u16string& name);

}  // namespace cv
