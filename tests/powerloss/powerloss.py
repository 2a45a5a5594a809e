#!/usr/bin/env python3
"""The save through a power loss at any moment of a session.

Each session runs the game with every call on its save's folder recorded
(trace_shim.c). From the record, the disk's state is rebuilt at moments a
power loss could strike: what was synced, plus what was not in any of the
ways a disk may keep it (nothing of it, all of it, an in-order prefix, a
random part, writes torn into 512-byte pieces). Two models of what a sync
keeps:

  posix  a file's sync keeps its bytes, a folder's sync its names; anything
         else may be lost or kept, each write and name on its own;
  ext4   as posix, but the names are kept in order, and any sync keeps
         every earlier name too (one journal for the whole disk).

Each state is opened as the game opens a save (open_states.cpp), and must
hold a game the game had at some moment between the last durable point
(the save synced after a checkpoint, or its folder after a rename) and the
power loss; every backup present must open, and every backup the game had
made durable must still be there unless the game itself removed it since.

    powerloss.py --encore BIN --shim LIB --open BIN --scene FILE [--states N] [--seed N]
                 [--only SESSION] [--keep]

ctest runs it from the build (PowerLoss.*); a failing state is kept in the
work folder (under /dev/shm when there is one) and named in the output.
The oracle is the game's own open of the state with nothing lost, so what
this finds is what a power loss adds: a fault that every open repeats is
for the unit tests.
"""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

PIECE = 512


class Record:
    """A session's calls, as operations on inodes and names."""

    def __init__(self, trace_bytes, initial):
        self.ops = []  # ('W', id, off, data) ('T', id, size) ('S', id) ('D', dir)
        #                ('SET', dir, name, id) ('DEL', dir, name) ('MV', dir, name, dir, name, id) ('MKDIR', path)
        self.init = {}  # id -> bytes at the start
        self.initial_names = {}  # (dir, name) -> id
        self.initial_dirs = {'.'}
        real = {}  # the system's inode number -> our id
        next_id = [0]

        def new_id():
            next_id[0] += 1
            return next_id[0]

        for rel, (ino, data, is_dir) in initial.items():
            if is_dir:
                self.initial_dirs.add(rel)
                continue
            ident = new_id()
            real[ino] = ident
            self.init[ident] = data
            self.initial_names[split(rel)] = ident
        names = dict(self.initial_names)

        at = 0
        while at < len(trace_bytes):
            end = trace_bytes.index(b'\n', at)
            fields = trace_bytes[at:end].decode('utf-8', 'replace').split(' ')
            at = end + 1
            kind = fields[0]
            if kind == 'O':
                ino, created, rel = int(fields[1]), fields[2] == '1', ' '.join(fields[3:])
                if rel == '.' or rel in self.initial_dirs or rel == 'backups':
                    continue
                if created or ino not in real:
                    ident = new_id()
                    real[ino] = ident
                    self.init[ident] = b''
                    names[split(rel)] = ident
                    self.ops.append(('SET',) + split(rel) + (ident,))
            elif kind == 'W':
                ino, off, size = int(fields[1]), int(fields[2]), int(fields[3])
                data = trace_bytes[at:at + size]
                at += size + 1
                if ino in real:
                    self.ops.append(('W', real[ino], off, data))
            elif kind == 'T':
                if int(fields[1]) in real:
                    self.ops.append(('T', real[int(fields[1])], int(fields[2])))
            elif kind == 'S':
                if int(fields[1]) in real:
                    self.ops.append(('S', real[int(fields[1])]))
            elif kind == 'D':
                self.ops.append(('D', ' '.join(fields[1:])))
            elif kind in 'RL':
                ino, src, dst = int(fields[1]), fields[2], fields[3]
                ident = real.get(ino, names.get(split(src)))
                if ident is None:
                    continue
                if kind == 'R':
                    names.pop(split(src), None)
                    names[split(dst)] = ident
                    self.ops.append(('MV',) + split(src) + split(dst) + (ident,))
                else:
                    names[split(dst)] = ident
                    self.ops.append(('SET',) + split(dst) + (ident,))
            elif kind == 'U':
                names.pop(split(' '.join(fields[1:])), None)
                self.ops.append(('DEL',) + split(' '.join(fields[1:])))
            elif kind == 'M':
                self.ops.append(('MKDIR', ' '.join(fields[1:])))

    def names_after(self, count):
        """Every name and what it names once the first `count` operations are done, nothing lost."""
        names = dict(self.initial_names)
        for op in self.ops[:count]:
            apply_name(names, op)
        return names


def split(rel):
    head, tail = os.path.split(rel)
    return (head or '.', tail)


def apply_name(names, op):
    if op[0] == 'SET':
        names[(op[1], op[2])] = op[3]
    elif op[0] == 'DEL':
        names.pop((op[1], op[2]), None)
    elif op[0] == 'MV':
        if names.get((op[1], op[2])) == op[5]:
            del names[(op[1], op[2])]
        names[(op[3], op[4])] = op[5]


def is_name(op):
    return op[0] in ('SET', 'DEL', 'MV', 'MKDIR')


def is_data(op):
    return op[0] in ('W', 'T')


def dir_of(op):
    return os.path.dirname(op[1]) or '.' if op[0] == 'MKDIR' else op[1]


def synced_at(record, count, model):
    """Which of the first `count` operations a power loss right after them cannot undo."""
    ops = record.ops[:count]
    kept = [False] * count
    last_file_sync = {}
    last_dir_sync = {}
    last_any_sync = -1
    for i, op in enumerate(ops):
        if op[0] == 'S':
            last_file_sync[op[1]] = i
            last_any_sync = i
        elif op[0] == 'D':
            last_dir_sync[op[1]] = i
            last_any_sync = i
    for i, op in enumerate(ops):
        if is_data(op):
            kept[i] = last_file_sync.get(op[1], -1) > i
        elif is_name(op):
            kept[i] = last_dir_sync.get(dir_of(op), -1) > i
            if op[0] == 'MV':
                kept[i] = kept[i] or last_dir_sync.get(op[3], -1) > i
            if model == 'ext4':
                kept[i] = kept[i] or last_any_sync > i
    if model == 'ext4':
        # One journal: a name kept keeps every name before it.
        last_kept = max([i for i in range(count) if kept[i] and is_name(ops[i])], default=-1)
        for i in range(last_kept):
            if is_name(ops[i]):
                kept[i] = True
    return kept


def pieces(offset, size):
    """A write of `size` bytes at `offset` cut at the disk's sector edges, as
    (start, end) within the write; none when it stays within one sector."""
    edges = [0] + [e - offset for e in range((offset // PIECE + 1) * PIECE, offset + size, PIECE)] + [size]
    return list(zip(edges, edges[1:])) if len(edges) > 2 else []


def crash_state(record, count, model, pattern, rng):
    """The operations a power loss after the first `count` keeps, as a list of
    operations to replay (writes possibly torn into pieces)."""
    ops = record.ops[:count]
    kept = synced_at(record, count, model)
    loose = [i for i in range(count) if not kept[i] and (is_data(ops[i]) or is_name(ops[i]))]
    chosen = set()
    torn = {}
    if pattern == 'all':
        chosen = set(loose)
    elif pattern == 'prefix':
        chosen = set(loose[:rng.randint(0, len(loose))])
    elif pattern in ('subset', 'torn'):
        loose_names = [i for i in loose if is_name(ops[i])]
        if model == 'ext4':
            chosen |= set(loose_names[:rng.randint(0, len(loose_names))])
        else:
            chosen |= {i for i in loose_names if rng.random() < 0.5}
        for i in loose:
            if not is_data(ops[i]):
                continue
            if pattern == 'torn' and ops[i][0] == 'W' and pieces(ops[i][2], len(ops[i][3])):
                # The disk writes 512-byte sectors: a write across a sector's
                # edge may reach the disk in part.
                torn[i] = [k for k in pieces(ops[i][2], len(ops[i][3])) if rng.random() < 0.5]
                chosen.add(i)
            elif rng.random() < 0.5:
                chosen.add(i)
    replay = []
    for i, op in enumerate(ops):
        if not (kept[i] or i in chosen):
            continue
        if i in torn:
            for start, end in torn[i]:
                replay.append(('W', op[1], op[2] + start, op[3][start:end]))
        else:
            replay.append(op)
    return replay


def build(record, replay, folder):
    """Lays out on the disk the files that `replay` leaves."""
    names = dict(record.initial_names)
    dirs = set(record.initial_dirs)
    contents = {ident: bytearray(data) for ident, data in record.init.items()}
    for op in replay:
        if op[0] == 'W':
            data = contents[op[1]]
            if len(data) < op[2]:
                data.extend(b'\0' * (op[2] - len(data)))
            data[op[2]:op[2] + len(op[3])] = op[3]
        elif op[0] == 'T':
            data = contents[op[1]]
            if len(data) > op[2]:
                del data[op[2]:]
            else:
                data.extend(b'\0' * (op[2] - len(data)))
        elif op[0] == 'MKDIR':
            dirs.add(op[1])
        else:
            apply_name(names, op)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for d in dirs:
        if d != '.':
            os.makedirs(os.path.join(folder, d), exist_ok=True)
    for (d, name), ident in names.items():
        # SQLite rebuilds its -shm index from the journal; what a power loss
        # leaves of it is never read.
        if name.endswith('-shm') or d not in dirs:
            continue
        path = os.path.join(folder, d, name)
        with open(path, 'wb') as out:
            out.write(contents[ident])
        os.chmod(path, 0o600)


class Opener:
    """The game's open, run on many folders by one process."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def open(self, folder):
        self.process.stdin.write(folder + '\n')
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def snapshot(folder):
    found = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            rel = os.path.relpath(os.path.join(root, d), folder)
            found[rel] = (os.stat(os.path.join(root, d)).st_ino, None, True)
        for f in files:
            path = os.path.join(root, f)
            rel = os.path.relpath(path, folder)
            with open(path, 'rb') as data:
                found[rel] = (os.stat(path).st_ino, data.read(), False)
    return found


def check_session(name, record, opener, work, states, rng):
    """Fails on the first crash state that opens to a game the game never
    acknowledged; returns how many states were checked."""
    ops = record.ops
    saves = {('.', 'save.db'), ('.', 'save.db-wal'), ('.', 'save.db-recent')}

    # The moments the save's game may change: writes to its files and
    # changes of their names.
    def touches_save(i, names):
        op = ops[i]
        if is_data(op):
            return any(names.get(k) == op[1] for k in saves)
        if op[0] in ('SET', 'DEL'):
            return (op[1], op[2]) in saves
        if op[0] == 'MV':
            return (op[1], op[2]) in saves or (op[3], op[4]) in saves
        return False

    durable = []  # per count: the count after the last durable point
    changes = [0]
    names = dict(record.initial_names)
    last = 0
    for i, op in enumerate(ops):
        if touches_save(i, names) or touches_save(i, record.initial_names):
            changes.append(i + 1)
        apply_name(names, op) if is_name(op) else None
        if (op[0] == 'S' and names.get(('.', 'save.db')) == op[1]) or (op[0] == 'D' and op[1] == '.'):
            last = i + 1
        durable.append(last)

    acknowledged = {}

    def game_after(count):
        if count not in acknowledged:
            folder = os.path.join(work, 'prefix')
            build(record, ops[:count], folder)
            acknowledged[count] = opener.open(folder)
        return acknowledged[count]

    def as_text(answer):
        return json.dumps(answer.get('save', answer.get('refused')), sort_keys=True)

    counts = sorted(set(rng.randint(1, len(ops)) for _ in range(states)) | {len(ops)})
    patterns = ['none', 'all', 'prefix', 'subset', 'torn']
    checked = 0
    for model in ('posix', 'ext4'):
        for count in counts:
            low = durable[count - 1]
            allowed = None
            for pattern in patterns:
                replay = crash_state(record, count, model, pattern, rng)
                folder = os.path.join(work, 'state')
                build(record, replay, folder)
                answer = opener.open(folder)
                checked += 1
                if allowed is None:
                    since = [c for c in changes if low < c <= count]
                    start = max([c for c in changes if c <= low], default=0)
                    allowed = {as_text(game_after(c)) for c in [start] + since}
                failures = []
                if 'refused' in answer:
                    failures.append('the save does not open: ' + answer['refused'])
                elif as_text(answer) not in allowed:
                    failures.append('a game the game never had between its last durable point and the power loss')
                for backup, held in answer['backups'].items():
                    if not isinstance(held, dict):
                        failures.append('the backup %s does not open: %s' % (backup, held))
                # The backups the game had made durable, less those it removed itself since.
                made = [i + 1 for i in range(count) if ops[i][0] == 'D' and ops[i][1] == 'backups']
                if made:
                    promised = {n for (d, n), _ in record.names_after(made[-1]).items() if d == 'backups'}
                    for op in ops[made[-1]:count]:
                        if op[0] == 'DEL' and op[1] == 'backups':
                            promised.discard(op[2])
                    for backup in promised:
                        if backup.startswith('save-') and backup not in answer['backups']:
                            failures.append('the backup %s, made durable, is gone' % backup)
                if failures:
                    print('%s: %s model, power loss after call %d of %d (%s): %s' %
                          (name, model, count, len(ops), pattern, '; '.join(failures)))
                    keep = os.path.join(work, 'failed-%s-%s-%d-%s' % (name, model, count, pattern))
                    shutil.copytree(folder, keep)
                    print('  the state is kept in %s' % keep)
                    return checked, False
    return checked, True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--encore', required=True)
    parser.add_argument('--shim', required=True)
    parser.add_argument('--open', required=True)
    parser.add_argument('--scene', required=True)
    parser.add_argument('--states', type=int, default=60, help='moments of power loss per session and model')
    parser.add_argument('--seed', type=int, default=22)
    parser.add_argument('--keep', action='store_true', help='keep the work folder')
    parser.add_argument('--only', help='the one session to run (its name)')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    base = '/dev/shm' if os.path.isdir('/dev/shm') and os.access('/dev/shm', os.W_OK) else None
    work = tempfile.mkdtemp(prefix='encore-powerloss-', dir=base)
    opener = Opener(args.open)
    game = os.path.join(work, 'game')
    save = os.path.join(game, 'save.db')
    env = dict(os.environ)
    env.pop('LD_PRELOAD', None)

    def encore(words, script='', clock=None, traced=False, slowly=0.0):
        command = [args.encore] + words
        if clock and words[0] == 'headless':
            command += ['--clock', clock]
        run_env = dict(env)
        if traced:
            run_env.update(LD_PRELOAD=args.shim, ENCORE_TRACE_DIR=game,
                           ENCORE_TRACE_FILE=os.path.join(work, 'trace'))
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=run_env, text=True)
        if slowly:
            for line in script.splitlines(keepends=True):
                process.stdin.write(line)
                process.stdin.flush()
                time.sleep(slowly)
            out, err = process.communicate()
        else:
            out, err = process.communicate(script)
        if process.returncode != 0:
            raise SystemExit('%s failed (%d): %s' % (' '.join(command), process.returncode, err))
        return out

    def headless(script, clock='2026-05-01T09:00:00', **kw):
        return encore(['headless', '--save', save, '--scene', args.scene], script, clock, **kw)

    buying = ''.join('call ShopModels.BuyModel %d\nadvance 3\ncall ShopInstrument.BuyModel %d\nadvance 2\n'
                     'call ShopModels.BuyUpModel %d\ntap\n' % (i % 5, i % 5, i % 3) for i in range(12))
    document = os.path.join(work, 'other.json')

    def fresh():
        shutil.rmtree(game, ignore_errors=True)
        os.makedirs(game)

    def played():
        fresh()
        headless('pref set TotalCoins int 5000000\nstart\nadvance 30\n' + buying + 'quit\n')

    def with_backup():
        played()
        headless('start\nadvance 5\ncall ShopModels.BuyModel 1\nquit\n', clock='2026-05-02T09:00:00')

    def other_document():
        fresh()
        headless('pref set TotalCoins int 777\npref set BandName str OTHERS\nstart\nadvance 3\nquit\n')
        encore(['save', 'export', '--save', save, document])

    def with_old_log():
        # An earlier version's game, killed with commits only in its change log.
        played()
        salt = 0x5eed
        records = []
        for changes in ({'TotalCoins': 424242}, {'BandName': 'OLD LOG', 'TotalFans': 77}):
            payload = b''
            for key, value in sorted(changes.items()):
                kind, data = (1, struct.pack('<i', value)) if isinstance(value, int) else \
                    (2, struct.pack('<I', len(value.encode())) + value.encode())
                payload += bytes([kind]) + struct.pack('<I', len(key.encode())) + key.encode() + data
            check = zlib.crc32(struct.pack('<II', salt, len(payload)) + payload)
            records.append(struct.pack('<II', len(payload), check) + payload)
        with open(save + '-recent', 'wb') as log:
            log.write(b'EncoreRecent' + struct.pack('<II', 1, salt) + b''.join(records))
        os.chmod(save + '-recent', 0o600)

    sessions = [
        ('first start', fresh, lambda: headless('start\nadvance 5\ntap\nadvance 5\nquit\n', traced=True)),
        ('play with purchases', lambda: (fresh(), headless('pref set TotalCoins int 5000000\n')),
         lambda: headless('start\n' + buying + 'quit\n', traced=True, slowly=0.35)),
        ('save import', lambda: (other_document(), played()),
         lambda: encore(['save', 'import', document, '--save', save], traced=True)),
        ('save restore', with_backup,
         lambda: encore(['save', 'restore', '--save', save], traced=True)),
        ('a dropped file', lambda: (other_document(), played()),
         lambda: headless('start\nadvance 2\ndrop %s\npress /Canvas/ImportWindow/Panel/Confirm\nadvance 3\n'
                          'call ShopModels.BuyModel 0\nadvance 2\nquit\n' % document, traced=True)),
        ('an earlier version\'s change log', with_old_log,
         lambda: headless('start\nadvance 3\ncall ShopModels.BuyModel 2\nadvance 2\nquit\n', traced=True)),
        ('a new day\'s backup', played,
         lambda: headless('start\nadvance 5\ntap\nquit\n', clock='2026-05-03T09:00:00', traced=True)),
    ]
    ok = True
    total = 0
    started = time.time()
    for name, setup, session in sessions:
        if args.only and name != args.only:
            continue
        setup()
        initial = snapshot(game)
        trace = os.path.join(work, 'trace')
        if os.path.exists(trace):
            os.unlink(trace)
        session()
        with open(trace, 'rb') as recorded:
            record = Record(recorded.read(), initial)
        checked, passed = check_session(name, record, opener, work, args.states, rng)
        total += checked
        print('%s: %d calls recorded, %d crash states, %s' %
              (name, len(record.ops), checked, 'every one opens to an acknowledged game' if passed else 'FAILED'))
        sys.stdout.flush()
        ok = ok and passed
    opener.close()
    print('%d crash states in %.0f s' % (total, time.time() - started))
    if ok and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
