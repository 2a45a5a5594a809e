/* Records what a program does to the files under one folder, for the
 * power-loss test (tests/powerloss/powerloss.py): every write with its bytes,
 * truncate, rename, link, unlink, mkdir and sync, in the order the calls
 * returned, so that the disk's state at any moment of a power loss can be
 * rebuilt. Loaded with LD_PRELOAD; ENCORE_TRACE_DIR names the folder (an
 * absolute path) and ENCORE_TRACE_FILE the record, one line a call:
 *
 *   O ino created path      a file or folder opened (created: it was not there)
 *   W ino offset length     then `length` bytes: a write at `offset`
 *   T ino length            a truncate
 *   S ino                   fsync or fdatasync of a file
 *   D path                  fsync of a folder
 *   R ino from to           a rename of the file `ino`
 *   L ino from to           a hard link
 *   U path                  an unlink
 *   M path                  a folder made
 *
 * Paths are relative to the folder. Memory-mapped writes (SQLite's -shm
 * index) are not seen; the test never keeps that file. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* Wrapper functions stand in front of the C library's file calls: the real function is found with
   dlsym and called, and if it succeeded on something under the folder, a line goes to the record.
   Opening a file marks its descriptor in tables that later writes, truncates and syncs consult,
   and close clears the mark; renames, links and removals go by the text of their paths instead.
   One lock is held over both the real call and its recording, so that threads cannot put their
   lines in another order than their calls, or mix a line with another's bytes. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
/* Stays -1 when either environment variable is unset or the record cannot be opened; Inside and
   Traced then turn everything down, and calls pass through unrecorded. */
static int record = -1;
static char folder[PATH_MAX];
static size_t folderLength;
static int ready;

#define MAX_FDS 4096
/* These three tables are indexed by descriptor. A 0 here means not recorded, and the other two
   hold meaningful values only where this one is not 0. */
static int traced[MAX_FDS]; /* 1 + is folder: 1 file, 2 folder */
static ino_t inodes[MAX_FDS];
static char paths[MAX_FDS][256];

/* Runs at the first wrapped call that needs it, with the lock held. `ready` is set before anything
   can fail, so a missing variable is not looked up again at each call. */
static void Setup(void)
{
    if (ready) return;
    ready = 1;
    const char* dir = getenv("ENCORE_TRACE_DIR");
    const char* file = getenv("ENCORE_TRACE_FILE");
    if (dir == NULL || file == NULL) return;
    snprintf(folder, sizeof folder, "%s", dir);
    /* Trailing slashes are cut so that Inside can expect the separator right at folderLength:
       "/tmp/a/" goes from length 7 to 6. */
    folderLength = strlen(folder);
    while (folderLength > 1 && folder[folderLength - 1] == '/') folder[--folderLength] = '\0';
    /* A raw system call, because openat here would be the wrapper below, which would wait for the
       lock this thread already holds. O_APPEND puts each write at the end of the record, even when
       several processes share it. */
    record = (int)syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

/* Writes through the raw system call for the same reason as in Setup, and loops because a write
   may take only part of the bytes. On an error it gives up silently, so the program under test
   goes on. */
static void Put(const void* bytes, size_t size)
{
    const char* at = bytes;
    while (size > 0) {
        const long put = syscall(SYS_write, record, at, size);
        if (put <= 0) return;
        at += put;
        size -= (size_t)put;
    }
}

static void Line(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const int size = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    /* vsnprintf returns the length the whole text would need, not what it stored, so it is capped:
       a text of 3000 bytes puts out the 2047 that fit. */
    if (size > 0) Put(text, (size_t)size < sizeof text ? (size_t)size : sizeof text - 1);
}

/* The path relative to the folder, or NULL when it is outside. */
static const char* Inside(const char* path, char* out, size_t size)
{
    /* Compares text only: neither links nor ".." are resolved, so the folder must be spelled as
       the program spells its paths. */
    if (record < 0 || path == NULL) return NULL;
    char absolute[2 * PATH_MAX + 2];
    if (path[0] == '/') {
        snprintf(absolute, sizeof absolute, "%s", path);
    } else {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == NULL) return NULL;
        snprintf(absolute, sizeof absolute, "%s/%s", cwd, path);
    }
    if (strncmp(absolute, folder, folderLength) != 0) return NULL;
    if (absolute[folderLength] == '\0') {
        snprintf(out, size, ".");
        return out;
    }
    /* Keeps out neighbours that share the prefix: with the folder "/tmp/a", "/tmp/ab/x" has 'b'
       here and is outside, while "/tmp/a/save.db" gives "save.db". */
    if (absolute[folderLength] != '/') return NULL;
    snprintf(out, size, "%s", absolute + folderLength + 1);
    return out;
}

/* Marks a freshly opened descriptor and records it. `existed` must be found out before the open,
   since afterwards the file is there either way. The inode is kept because it still identifies the
   file after a rename. */
static void Opened(int fd, const char* path, int existed, int flags)
{
    char relative[256];
    if (fd < 0 || fd >= MAX_FDS || Inside(path, relative, sizeof relative) == NULL) return;
    struct stat status;
    if (fstat(fd, &status) != 0) return;
    traced[fd] = S_ISDIR(status.st_mode) ? 2 : 1;
    inodes[fd] = status.st_ino;
    snprintf(paths[fd], sizeof paths[fd], "%s", relative);
    Line("O %lu %d %s\n", (unsigned long)status.st_ino, existed ? 0 : 1, relative);
    /* O_TRUNC empties an existing file without any ftruncate call, so the truncate is recorded
       here. A file just created is empty already. */
    if (existed && (flags & O_TRUNC) && S_ISREG(status.st_mode)) Line("T %lu 0\n", (unsigned long)status.st_ino);
}

static int Exists(const char* path)
{
    struct stat status;
    return lstat(path, &status) == 0;
}

/* Declares a pointer to the next definition of the function after this library, normally the C
   library's, and keeps it in a static so that the lookup is not repeated at each call. */
#define REAL(name) static __typeof__(name)* real_##name; if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)

/* Shared by the four open wrappers; `name` picks the real function to call, so each program call
   reaches the variant it asked for. */
static int OpenWith(const char* name, int dirfd, const char* path, int flags, mode_t mode)
{
    pthread_mutex_lock(&lock);
    Setup();
    /* A path relative to some other folder's descriptor cannot be checked with lstat alone. The 1
       given for it is never used, as the same condition below skips Opened. */
    const int existed = (dirfd == AT_FDCWD || path[0] == '/') ? Exists(path) : 1;
    int fd;
    if (strcmp(name, "open") == 0) {
        REAL(open);
        fd = real_open(path, flags, mode);
    } else if (strcmp(name, "open64") == 0) {
        REAL(open64);
        fd = real_open64(path, flags, mode);
    } else if (strcmp(name, "openat") == 0) {
        REAL(openat);
        fd = real_openat(dirfd, path, flags, mode);
    } else {
        REAL(openat64);
        fd = real_openat64(dirfd, path, flags, mode);
    }
    /* Recording makes calls of its own that can change errno, so the real call's value is saved at
       once and put back before returning. The other wrappers do the same. */
    const int error = errno;
    if (fd >= 0 && (dirfd == AT_FDCWD || path[0] == '/')) Opened(fd, path, existed, flags);
    pthread_mutex_unlock(&lock);
    errno = error;
    return fd;
}

/* The mode may be read only when the flags say the caller passed one; fetching an absent variadic
   argument is undefined. */
static mode_t ModeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWith("openat64", dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    /* Goes through open, which takes the lock and records, so it must not take the lock itself. */
    return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int mkstemp(char* pattern)
{
    REAL(mkstemp);
    pthread_mutex_lock(&lock);
    Setup();
    const int fd = real_mkstemp(pattern);
    const int error = errno;
    /* Recorded after the call because only then does `pattern` hold the real name. mkstemp always
       makes a new file, hence `existed` is 0. */
    if (fd >= 0) Opened(fd, pattern, 0, 0);
    pthread_mutex_unlock(&lock);
    errno = error;
    return fd;
}

int mkostemp(char* pattern, int flags)
{
    REAL(mkostemp);
    pthread_mutex_lock(&lock);
    Setup();
    const int fd = real_mkostemp(pattern, flags);
    const int error = errno;
    if (fd >= 0) Opened(fd, pattern, 0, 0);
    pthread_mutex_unlock(&lock);
    errno = error;
    return fd;
}

static int Traced(int fd)
{
    /* The range check comes before the table is read, so negative or very large descriptors are
       simply not recorded. */
    return record >= 0 && fd >= 0 && fd < MAX_FDS && traced[fd];
}

/* `size` is what the real call returned, so a short write records only the bytes that were
   written, and a failure (-1) records nothing. The bytes may contain newlines: a reader must go by
   the length, which leaves out the newline added at the end. */
static void Wrote(int fd, off_t offset, const void* bytes, ssize_t size)
{
    if (size <= 0 || !Traced(fd) || traced[fd] != 1) return;
    Line("W %lu %lld %lld\n", (unsigned long)inodes[fd], (long long)offset, (long long)size);
    Put(bytes, (size_t)size);
    Put("\n", 1);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    REAL(write);
    pthread_mutex_lock(&lock);
    Setup();
    /* Taken before the real call, which moves the position on by what it wrote. */
    const off_t offset = Traced(fd) ? lseek(fd, 0, SEEK_CUR) : 0;
    const ssize_t put = real_write(fd, bytes, size);
    const int error = errno;
    Wrote(fd, offset, bytes, put);
    pthread_mutex_unlock(&lock);
    errno = error;
    return put;
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset)
{
    REAL(pwrite);
    pthread_mutex_lock(&lock);
    Setup();
    const ssize_t put = real_pwrite(fd, bytes, size, offset);
    const int error = errno;
    Wrote(fd, offset, bytes, put);
    pthread_mutex_unlock(&lock);
    errno = error;
    return put;
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset)
{
    REAL(pwrite64);
    pthread_mutex_lock(&lock);
    Setup();
    const ssize_t put = real_pwrite64(fd, bytes, size, offset);
    const int error = errno;
    Wrote(fd, (off_t)offset, bytes, put);
    pthread_mutex_unlock(&lock);
    errno = error;
    return put;
}

ssize_t writev(int fd, const struct iovec* pieces, int count)
{
    REAL(writev);
    pthread_mutex_lock(&lock);
    Setup();
    off_t offset = Traced(fd) ? lseek(fd, 0, SEEK_CUR) : 0;
    const ssize_t put = real_writev(fd, pieces, count);
    const int error = errno;
    ssize_t left = put;
    /* Splits the written total over the pieces, one record each. With pieces of 10, 20 and 30
       bytes at offset 100 and 25 bytes written, it records 10 at 100 and 15 at 110, then stops. */
    for (int i = 0; i < count && left > 0; ++i) {
        const ssize_t part = (ssize_t)pieces[i].iov_len < left ? (ssize_t)pieces[i].iov_len : left;
        Wrote(fd, offset, pieces[i].iov_base, part);
        offset += part;
        left -= part;
    }
    pthread_mutex_unlock(&lock);
    errno = error;
    return put;
}

static int Truncated(int fd, off_t size, int result)
{
    if (result == 0 && Traced(fd)) Line("T %lu %lld\n", (unsigned long)inodes[fd], (long long)size);
    return result;
}

int ftruncate(int fd, off_t size)
{
    REAL(ftruncate);
    pthread_mutex_lock(&lock);
    Setup();
    /* The real call is an argument, so it has finished before Truncated looks at its result. */
    const int result = Truncated(fd, size, real_ftruncate(fd, size));
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int ftruncate64(int fd, off64_t size)
{
    REAL(ftruncate64);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = Truncated(fd, (off_t)size, real_ftruncate64(fd, size));
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

/* Only a successful sync is recorded, as a failed one promises nothing about the disk. A folder is
   named by the path it was opened with, a file by its inode. */
static int Synced(int fd, int result)
{
    if (result == 0 && Traced(fd)) {
        if (traced[fd] == 2) {
            Line("D %s\n", paths[fd]);
        } else {
            Line("S %lu\n", (unsigned long)inodes[fd]);
        }
    }
    return result;
}

int fsync(int fd)
{
    REAL(fsync);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = Synced(fd, real_fsync(fd));
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = Synced(fd, real_fdatasync(fd));
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int close(int fd)
{
    REAL(close);
    pthread_mutex_lock(&lock);
    /* Cleared before the real close, since the system may hand the number out again right after
       it; a stale mark would make a file outside the folder look recorded. */
    if (fd >= 0 && fd < MAX_FDS) traced[fd] = 0;
    const int result = real_close(fd);
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

/* Both names must lie inside the folder; a move or link across its edge writes no line. */
static void Moved(char kind, const char* from, const char* to, ino_t inode)
{
    char a[256];
    char b[256];
    const int inA = Inside(from, a, sizeof a) != NULL;
    const int inB = Inside(to, b, sizeof b) != NULL;
    if (inA && inB) Line("%c %lu %s %s\n", kind, (unsigned long)inode, a, b);
}

static ino_t InodeOf(const char* path)
{
    struct stat status;
    return lstat(path, &status) == 0 ? status.st_ino : 0;
}

int rename(const char* from, const char* to)
{
    REAL(rename);
    pthread_mutex_lock(&lock);
    Setup();
    /* Looked up before the rename, after which `from` no longer names the file. */
    const ino_t inode = InodeOf(from);
    const int result = real_rename(from, to);
    const int error = errno;
    if (result == 0) Moved('R', from, to, inode);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    REAL(renameat);
    pthread_mutex_lock(&lock);
    Setup();
    const ino_t inode = InodeOf(from);
    const int result = real_renameat(fromDir, from, toDir, to);
    const int error = errno;
    /* Inside resolves relative paths against the working directory, so only calls made relative to
       it are recorded. */
    if (result == 0 && fromDir == AT_FDCWD && toDir == AT_FDCWD) Moved('R', from, to, inode);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    REAL(renameat2);
    pthread_mutex_lock(&lock);
    Setup();
    const ino_t inode = InodeOf(from);
    const int result = real_renameat2(fromDir, from, toDir, to, flags);
    const int error = errno;
    if (result == 0 && fromDir == AT_FDCWD && toDir == AT_FDCWD) Moved('R', from, to, inode);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int link(const char* from, const char* to)
{
    REAL(link);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = real_link(from, to);
    const int error = errno;
    /* The new name is looked up after the link is made; both names then share one inode. */
    if (result == 0) Moved('L', from, to, InodeOf(to));
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

static void Removed(const char* path)
{
    char relative[256];
    if (Inside(path, relative, sizeof relative) != NULL) Line("U %s\n", relative);
}

int unlink(const char* path)
{
    REAL(unlink);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = real_unlink(path);
    const int error = errno;
    if (result == 0) Removed(path);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int unlinkat(int dirfd, const char* path, int flags)
{
    REAL(unlinkat);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = real_unlinkat(dirfd, path, flags);
    const int error = errno;
    /* With AT_REMOVEDIR the call removes a folder, which is not an unlink, so it gets no line. */
    if (result == 0 && dirfd == AT_FDCWD && !(flags & AT_REMOVEDIR)) Removed(path);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int remove(const char* path)
{
    REAL(remove);
    pthread_mutex_lock(&lock);
    Setup();
    const int wasFile = InodeOf(path) != 0;
    const int result = real_remove(path);
    const int error = errno;
    if (result == 0 && wasFile) Removed(path);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}

int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir);
    pthread_mutex_lock(&lock);
    Setup();
    const int result = real_mkdir(path, mode);
    const int error = errno;
    char relative[256];
    /* A mkdir on a folder that is already there fails, so an M line always stands for a folder
       newly made. */
    if (result == 0 && Inside(path, relative, sizeof relative) != NULL) Line("M %s\n", relative);
    pthread_mutex_unlock(&lock);
    errno = error;
    return result;
}
