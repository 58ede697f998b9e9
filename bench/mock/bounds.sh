#!/usr/bin/env bash
# What large or hostile traffic costs a mock server: peak memory (VmHWM, reset before each probe)
# and open descriptors of the server's process while bodies of up to 1 GB go to a CRUD route and a
# plain route (one at a time and eight at once), pass-through targets stream without end (one and
# sixteen at once), two servers pass to each other, 50 clients give up on a target that never
# answers, and a body comes in 200,000 one-byte chunks (its time against the same bytes sent with
# a Content-Length). All on 127.0.0.1; bodies are streamed by the driver, never held whole. Not
# part of the tests.
#   bench/mock/bounds.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-mock"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 bounds_server >/dev/null

python3 - "$build/bounds_server" <<'EOF'
import json, os, socket, subprocess, sys, tempfile, threading, time

MiB = 1 << 20

def listener(backlog=128):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(backlog)
    return s

def free_port():
    s = listener()
    port = s.getsockname()[1]
    s.close()
    return port

# A target whose chunked answer never ends, and one that takes connections and never answers.
endless = listener()
def stream(conn):
    try:
        conn.recv(65536)
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        chunk = b"%x\r\n%s\r\n" % (MiB, b"e" * MiB)
        while True:
            conn.sendall(chunk)
    except OSError:
        pass
    finally:
        conn.close()
def serve_endless():
    while True:
        conn, _ = endless.accept()
        threading.Thread(target=stream, args=(conn,), daemon=True).start()
threading.Thread(target=serve_endless, daemon=True).start()
silent = listener()

a_port, b_port = free_port(), free_port()
def passing(id, target, port=0):
    return {"id": id, "port": port, "proxyEnabled": True, "proxyTarget": target}
configs = [
    {"id": "crud", "routes": [{"id": "items", "enabled": True, "path": "/items", "kind": "crud",
                                "crudData": "[]"}]},
    {"id": "plain", "routes": [{"id": "p", "enabled": True, "method": "POST", "path": "/p",
                                 "responses": [{"id": "r", "status": 200, "body": "ok"}]}]},
    passing("endless", "http://127.0.0.1:%d" % endless.getsockname()[1]),
    passing("silent", "http://127.0.0.1:%d" % silent.getsockname()[1]),
    passing("a", "http://127.0.0.1:%d" % b_port, a_port),
    passing("b", "http://127.0.0.1:%d" % a_port, b_port),
]
config_file = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
json.dump(configs, config_file)
config_file.close()
data = tempfile.mkdtemp()
server = subprocess.Popen([sys.argv[1], config_file.name], stdout=subprocess.PIPE, text=True,
                          env=dict(os.environ, XDG_DATA_HOME=data))
ports = {}
while len(ports) < len(configs):
    line = server.stdout.readline()
    if not line:
        sys.exit("the bounds server did not start")
    _, id, port = line.split()
    ports[id] = int(port)

def status_field(name):
    for line in open("/proc/%d/status" % server.pid):
        if line.startswith(name + ":"):
            return int(line.split()[1]) * 1024
def descriptors():
    return len(os.listdir("/proc/%d/fd" % server.pid))

class Probe:
    """Peak memory above the resting level and the most descriptors while `run` goes."""
    def __init__(self, run):
        with open("/proc/%d/clear_refs" % server.pid, "w") as f:
            f.write("5")
        self.rest = status_field("VmRSS")
        self.most_fds = descriptors()
        done = threading.Event()
        def sample():
            while not done.wait(0.05):
                self.most_fds = max(self.most_fds, descriptors())
        sampler = threading.Thread(target=sample)
        sampler.start()
        started = time.time()
        self.answer = run()
        self.seconds = time.time() - started
        time.sleep(0.2)
        done.set()
        sampler.join()
        self.peak = status_field("VmHWM")

def read_until(s, marker):
    """What `s` sends until `marker` has come, or until it closes."""
    answer = b""
    while marker not in answer:
        got = s.recv(65536)
        if not got:
            break
        answer += got
    return answer

def request(port, method, path, pieces=(), length=0, timeout=600):
    """Sends the body piece by piece; returns the status line, or the error."""
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(timeout)
    try:
        s.sendall(("%s %s HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Content-Length: %d\r\nConnection: close\r\n\r\n" % (method, path, length)).encode())
        try:
            for piece in pieces:
                s.sendall(piece)
        except OSError:
            pass  # refused before the body's end: its answer may still be there
        return read_until(s, b"\r\n").split(b"\r\n")[0].decode() or "no answer"
    except OSError as error:
        return "error: %s" % error
    finally:
        s.close()

def body(prefix, filler, size, suffix):
    """`prefix`, `filler` repeated, `suffix`: at most `size` bytes, in pieces of about 1 MiB."""
    middle = (size - len(prefix) - len(suffix)) // len(filler) * len(filler)
    block = filler * (MiB // len(filler))
    def pieces():
        yield prefix
        left = middle
        while left > 0:
            piece = block[:left]
            left -= len(piece)
            yield piece
        yield suffix
    return pieces(), len(prefix) + middle + len(suffix)

def json_string(size): return body(b'{"s":"', b"x", size, b'"}')
def json_array(size): return body(b"[0", b",0", size, b"]")
def dense_member(size): return body(b'{"a":[0', b",0", size, b"]}")
def objects_member(size):
    item = b',{"name":"Ana","age":30}'
    first = b'{"items":[{"name":"Ana","age":30}'
    return body(first, item, size, b"]}")

rows = []
def probe(name, port, method, path, made):
    pieces, length = made
    p = Probe(lambda: request(port, method, path, pieces, length))
    rows.append((name, p.answer, p.peak, p.peak - p.rest, length, p.most_fds, p.seconds))

probe("CRUD POST, 1 GB JSON string", ports["crud"], "POST", "/items", json_string(1000 * MiB))
probe("CRUD POST, 200 MB JSON array", ports["crud"], "POST", "/items", json_array(200 * MiB))
probe("CRUD POST, 1 GB JSON array", ports["crud"], "POST", "/items", json_array(1000 * MiB))
probe("CRUD POST, 16 MiB dense array", ports["crud"], "POST", "/items", dense_member(16 * MiB))
probe("CRUD POST, 16 MiB objects", ports["crud"], "POST", "/items", objects_member(16 * MiB))
probe("plain POST, 200 MB", ports["plain"], "POST", "/p", json_string(200 * MiB))
probe("pass-through, endless answer", ports["endless"], "GET", "/", ((), 0))
probe("pass-through loop A to B to A", ports["a"], "GET", "/", ((), 0))

def at_once(count, run):
    """`run(i)` on `count` threads at once; their answers, counted by kind."""
    answers = [None] * count
    def one(i):
        answers[i] = run(i)
    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    kinds = {}
    for a in answers:
        kinds[a[:24]] = kinds.get(a[:24], 0) + 1
    return ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items()))

def probe_at_once(name, count, run, sent):
    p = Probe(lambda: at_once(count, run))
    rows.append((name, p.answer, p.peak, p.peak - p.rest, sent, p.most_fds, p.seconds))

probe_at_once("16 endless pass-throughs at once", 16,
              lambda i: request(ports["endless"], "GET", "/", (), 0), 0)
probe_at_once("8 plain POSTs of 700 MB at once", 8,
              lambda i: request(ports["plain"], "POST", "/p", *json_string(700 * MiB)), 8 * 700 * MiB)
probe_at_once("8 CRUD POSTs of 1 GB at once", 8,
              lambda i: request(ports["crud"], "POST", "/items", *json_string(1000 * MiB)),
              8 * 1000 * MiB)

def chunked_cost():
    """Seconds to answer 200,000 one-byte chunks against the same bytes with a Content-Length."""
    chunks = b"1\r\nx\r\n" * 200000 + b"0\r\n\r\n"
    def timed(head, payload):
        s = socket.create_connection(("127.0.0.1", ports["plain"]))
        started = time.time()
        s.sendall(head + payload)
        read_until(s, b"\r\n\r\n")
        s.close()
        return time.time() - started
    base = b"POST /p HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
    with_length = min(timed(base + b"Content-Length: %d\r\n\r\n" % len(chunks), b"x" * len(chunks))
                      for _ in range(3))
    in_chunks = min(timed(base + b"Transfer-Encoding: chunked\r\n\r\n", chunks) for _ in range(3))
    return in_chunks, with_length
in_chunks, with_length = chunked_cost()

def give_up():
    clients = []
    for _ in range(50):
        c = socket.create_connection(("127.0.0.1", ports["silent"]))
        c.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        clients.append(c)
    time.sleep(1)
    for c in clients:  # a reset, as an aborting client sends
        c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        c.close()
    time.sleep(3)
    return "%d descriptors 3 s after" % descriptors()
p = Probe(give_up)
rows.append(("50 clients give up, silent target", p.answer, p.peak, p.peak - p.rest, 0,
             p.most_fds, p.seconds))

server.terminate()
server.wait()

met = True
print("%-36s %-46s %9s %9s %9s %6s %7s" % ("probe", "answer", "peak MiB", "added MiB", "x bytes",
                                           "fds", "seconds"))
for name, answer, peak, added, sent, fds, seconds in rows:
    multiple = "%.1f" % (added / sent) if sent else "-"
    print("%-36s %-46s %9.0f %9.0f %9s %6d %7.1f" % (name, answer[:46], peak / MiB, added / MiB,
                                                     multiple, fds, seconds))
    met &= peak < 1536 * MiB and fds < 2000
ratio = in_chunks / with_length
print("200,000 one-byte chunks: %.3f s, the same bytes with a Content-Length: %.3f s, %.1fx"
      % (in_chunks, with_length, ratio))
met &= ratio < 20
print("goals: peak under 1536 MiB and under 2000 descriptors in every probe, chunks under 20x:",
      "met" if met else "MISSED")
EOF
