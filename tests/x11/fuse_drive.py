"""A FUSE file system of one empty folder whose statfs gives fixed figures, for the tests of
a drive that stops answering: stopped with SIGSTOP, it leaves every call on it waiting."""
import errno
import stat
import sys

import fusepy

# 3000000007 blocks of 4096 bytes free for users: 12288000028672 bytes, beyond 2^40.
FRAGMENT = 4096
AVAILABLE = 3000000007


class OneFolder(fusepy.Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", ".."]

    def statfs(self, path):
        return {
            "f_bsize": FRAGMENT,
            "f_frsize": FRAGMENT,
            "f_blocks": AVAILABLE * 2,
            "f_bfree": AVAILABLE + 1000,
            "f_bavail": AVAILABLE,
            "f_files": 10,
            "f_ffree": 5,
            "f_favail": 5,
            "f_namemax": 255,
        }


if __name__ == "__main__":
    fusepy.FUSE(OneFolder(), sys.argv[1], foreground=True, nothreads=True, fsname="orveltest", subtype="orveltest")
