/* Files of the kernel's file systems that state a size they need not hold:
 * sysfs and its kin state a page and hold a few bytes. For the library and
 * its hosts; C11 and C++. */
#ifndef CV7_KERNEL_FILES_H
#define CV7_KERNEL_FILES_H

#include <linux/magic.h>
#include <sys/vfs.h>

/* Whether the open file fd lies on such a file system. */
static inline int KernelFile(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return 0;
    switch ((unsigned long)fs.f_type) {
        case SYSFS_MAGIC:
        case PROC_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC: return 1;
        default: return 0;
    }
}

#endif /* CV7_KERNEL_FILES_H */
