//! Compiles the C++ core's plug-in folders (the `core/NAME/**` entries of
//! Cargo.toml's `include` list, the one place they are named) into objects
//! that rustc hands to the linker of the proc macro, with no archive step
//! except for Apple's linker. Tools and flags come from the environment as
//! usual: CXX, CXXFLAGS, CXXSTDLIB and (for Apple's targets) AR, each also
//! as VAR_<target>, VAR_<target_with_underscores>, HOST_VAR or TARGET_VAR.
//!
//! The units and their contents do not depend on the job count, the
//! compiler runs in OUT_DIR on relative names, and with sccache as cargo's
//! rustc wrapper it wraps the C++ compiles too: with the same compiler the
//! objects are the same in every checkout, and a shared cache hits between
//! them. Beside its first compile, it runs one more per token that cargo's
//! jobserver has free when the compiles start.
//!
//! Cargo compiles this file before anything else of the plug-in, so its
//! compile time is paid in every clean build: it is written with plain loops
//! and few generic calls, whose code compiles in far less time than that of
//! iterator chains, closures, sorting and string searches (BENCHMARKS.md).

use std::env::var;
use std::fs::{self, File};
use std::io::{ErrorKind, Read, Write};
use std::path::Path;
use std::process::{exit, Child, Command, Stdio};

// Of the compilers and levels measured, clang++ -O0 gives the fastest clean
// build, and g++ -O0 beats g++ -Og; the unoptimised core's slower run is
// within the noise of a user's `cargo check`. Without exceptions and type
// information each unit compiles faster (figures in BENCHMARKS.md). Running
// out of memory then ends the process, as in rustc.
const FLAGS: [&str; 5] = ["-O0", "-std=c++20", "-fPIC", "-fno-exceptions", "-fno-rtti"];
/// Looked up on PATH in this order when CXX is not set.
const DEFAULT_COMPILERS: [&str; 3] = ["clang++", "g++", "c++"];
/// A CXX whose program is one of these already wraps its compiler.
const COMPILER_WRAPPERS: [&str; 5] = ["ccache", "sccache", "distcc", "icecc", "buildcache"];
/// Units compiled, whatever the job count, so that every build gives the
/// same machine code. Two build fastest with two jobs, where each unit
/// reading the standard headers again outweighs shorter units.
const UNITS: usize = 2;
/// The compile cost of a file apart from its own code, in bytes of source.
const FILE_COST: usize = 3000;
const SUPPORTED: &str =
    "supported: a GCC-style C++20 compiler (clang++ or g++) for a Unix-like target";

fn main() {
    let root = path_var("CARGO_MANIFEST_DIR");
    let out = path_var("OUT_DIR");
    let mut env = Env {
        target: var("TARGET").unwrap_or_default(),
        host: var("HOST").unwrap_or_default(),
        directives: String::new(),
    };
    if env.target.ends_with("-msvc") {
        fail(
            &concat(&[
                "the target ",
                &env.target,
                " builds with MSVC, which is not supported; ",
                SUPPORTED,
            ]),
            "",
        );
    }
    let folders = plugin_folders(&root);
    let units = write_units(read_sources(&root, &folders), &out);
    let compiler = Compiler::from_env(&mut env, &root);
    let jobs = number(&var("NUM_JOBS").unwrap_or_default()).unwrap_or(1);
    let jobserver = Jobserver::from_env(jobs, &mut env.directives);
    compiler.compile(&units, &out, jobserver, &mut env.directives);
    let apple = is_apple_target(&env.target);
    if apple {
        archive(
            &mut env,
            &concat(&[&out, "/libtether_core.a"]),
            &units,
            &out,
        );
    }
    let stdlib = cxx_stdlib(&mut env);

    // Printed only once the build succeeded, so that a failure's message is
    // the first line of the build script's output.
    let mut directives = env.directives;
    directives += "cargo:rerun-if-changed=build.rs\ncargo:rerun-if-changed=Cargo.toml\n";
    for folder in &folders {
        push_line(
            &mut directives,
            &["cargo:rerun-if-changed=", &root, "/", folder],
        );
    }
    // Where the linker takes a file by its name on the search path (`-l:`,
    // as GNU-style linkers do), the objects go to it as they are: no archive
    // to write, and no path of this checkout in the command beyond the
    // search folder. Apple's linker has no such form.
    push_line(&mut directives, &["cargo:rustc-link-search=native=", &out]);
    if apple {
        directives += "cargo:rustc-link-lib=static=tether_core\n";
    } else {
        for unit in &units {
            push_line(
                &mut directives,
                &["cargo:rustc-link-lib=static:+verbatim=", unit, ".o"],
            );
        }
    }
    if !stdlib.is_empty() {
        push_line(&mut directives, &["cargo:rustc-link-lib=", &stdlib]);
    }
    print!("{directives}");
}

/// The target, the host, and the directives for cargo gathered so far.
struct Env {
    target: String,
    host: String,
    directives: String,
}

impl Env {
    /// `name` as `NAME_<target>`, `NAME_<target_with_underscores>`,
    /// `HOST_NAME` or `TARGET_NAME`, then `NAME`: the first one set, and the
    /// variable's name. Cargo is told to watch every form.
    fn var(&mut self, name: &str) -> Option<(String, String)> {
        let kind = if self.target == self.host {
            "HOST"
        } else {
            "TARGET"
        };
        let candidates = [
            concat(&[name, "_", &self.target]),
            concat(&[name, "_", &underscored(&self.target)]),
            concat(&[kind, "_", name]),
            name.to_string(),
        ];
        let mut found = None;
        for candidate in &candidates {
            push_line(
                &mut self.directives,
                &["cargo:rerun-if-env-changed=", candidate],
            );
            if found.is_none() {
                if let Ok(value) = var(candidate) {
                    found = Some((candidate.clone(), value));
                }
            }
        }
        found
    }

    /// As `var`, with a value that is blank treated as unset.
    fn nonblank_var(&mut self, name: &str) -> Option<(String, String)> {
        match self.var(name) {
            Some((variable, value)) if !value.trim().is_empty() => Some((variable, value)),
            _ => None,
        }
    }
}

/// The command that compiles a unit: a wrapper, the compiler, its flags.
struct Compiler {
    wrapper: Option<String>,
    program: String,
    /// The variable that named the program, for messages.
    named_by: String,
    flags: Vec<String>,
}

impl Compiler {
    /// CXX names the program, or else its first word does and the rest are
    /// leading flags; then come ours, then CXXFLAGS (which may override ours).
    fn from_env(env: &mut Env, root: &str) -> Compiler {
        let mut compiler = Compiler {
            wrapper: None,
            program: String::new(),
            named_by: String::new(),
            flags: Vec::new(),
        };
        match env.nonblank_var("CXX") {
            Some((variable, value)) => {
                compiler.set_program_and_flags(value.trim());
                compiler.named_by = variable;
            }
            None => compiler.program = default_compiler(),
        }
        let stem = file_stem(&compiler.program);
        if stem == "cl" || stem == "clang-cl" {
            fail(
                &concat(&[
                    "the C++ compiler `",
                    &compiler.program,
                    "` named by ",
                    &compiler.named_by,
                    " is MSVC-style, which is not supported; ",
                    SUPPORTED,
                ]),
                "",
            );
        }
        let mut wrapped = false;
        for wrapper in &COMPILER_WRAPPERS {
            wrapped |= stem == *wrapper;
        }
        if !wrapped {
            compiler.wrapper = sccache_wrapper(env);
        }
        for flag in &FLAGS {
            compiler.flags.push((*flag).to_string());
        }
        if let Some((_, value)) = env.var("CXXFLAGS") {
            for flag in value.split_whitespace() {
                compiler.flags.push(flag.to_string());
            }
        }
        compiler.flags.push(concat(&["-I", root, "/core"]));
        compiler
    }

    /// A CXX that names an existing file is the program, spaces and all;
    /// otherwise its first word is, and the other words are flags.
    fn set_program_and_flags(&mut self, value: &str) {
        if Path::new(value).is_file() {
            self.program = value.to_string();
            return;
        }
        for word in value.split_whitespace() {
            if self.program.is_empty() {
                self.program = word.to_string();
            } else {
                self.flags.push(word.to_string());
            }
        }
    }

    /// Compiles every unit into `out/UNIT.o` and adds the compiler's warnings
    /// to `directives`. The first compile runs on the job cargo gave this
    /// script, and one more at once for each token the jobserver has free
    /// now; as each compile ends, oldest first, its job compiles the next
    /// unit left. The units cost about the same, so waiting on the oldest
    /// loses nothing, and nothing polls.
    fn compile(&self, units: &[String], out: &str, mut jobs: Jobserver, directives: &mut String) {
        let mut running: Vec<Running> = Vec::new();
        self.start(0, None, units, out, &mut running, &mut jobs);
        let mut next = 1;
        while next < units.len() {
            let Some(token) = jobs.acquire() else { break };
            self.start(next, Some(token), units, out, &mut running, &mut jobs);
            next += 1;
        }
        let mut errors = String::new();
        let mut oldest = 0;
        while oldest < running.len() {
            let unit = running[oldest].unit;
            let succeeded = match running[oldest].child.wait() {
                Ok(status) => status.success(),
                Err(e) => {
                    stop(&mut running[oldest + 1..], &mut jobs);
                    fail(
                        &concat(&["waiting for the C++ compiler failed: ", &e.to_string()]),
                        "",
                    );
                }
            };
            report(&units[unit], out, succeeded, &mut errors, directives);
            let token = running[oldest].token;
            if next < units.len() {
                self.start(next, token, units, out, &mut running, &mut jobs);
                next += 1;
            } else {
                jobs.release(token);
            }
            oldest += 1;
        }
        if !errors.is_empty() {
            fail(
                "the C++ core did not compile; the compiler's messages follow",
                &errors,
            );
        }
    }

    /// Starts compiling unit `index` on `token` and adds it to `running`;
    /// stops the build if the compiler cannot be started.
    fn start(
        &self,
        index: usize,
        token: Option<u8>,
        units: &[String],
        out: &str,
        running: &mut Vec<Running>,
        jobs: &mut Jobserver,
    ) {
        match self.spawn(&units[index], out) {
            Ok(child) => running.push(Running {
                unit: index,
                token,
                child,
            }),
            Err(message) => {
                jobs.release(token);
                stop(running, jobs);
                fail(&message, "");
            }
        }
    }

    /// Starts compiling `unit` in `out`, its messages going to `unit.log`.
    /// The object of an earlier build is removed first, so that a compiler
    /// that fails to write one cannot leave the old one in the link.
    fn spawn(&self, unit: &str, out: &str) -> Result<Child, String> {
        let object = concat(&[out, "/", unit, ".o"]);
        if let Err(e) = fs::remove_file(&object) {
            if e.kind() != ErrorKind::NotFound {
                return Err(concat(&[
                    "cannot remove the old ",
                    &object,
                    ": ",
                    &e.to_string(),
                ]));
            }
        }
        let log = match File::create(concat(&[out, "/", unit, ".log"])) {
            Ok(file) => file,
            Err(e) => return Err(concat(&["cannot write in ", out, ": ", &e.to_string()])),
        };
        let mut command = match &self.wrapper {
            Some(wrapper) => Command::new(wrapper),
            None => Command::new(&self.program),
        };
        if self.wrapper.is_some() {
            command.arg(&self.program);
        }
        command.args(&self.flags);
        command
            .arg("-c")
            .arg(concat(&[unit, ".cpp"]))
            .arg("-o")
            .arg(concat(&[unit, ".o"]));
        command.current_dir(out).stdout(Stdio::null()).stderr(log);
        match command.spawn() {
            Ok(child) => Ok(child),
            Err(e) => {
                let why = match e.kind() {
                    ErrorKind::NotFound => "was not found".to_string(),
                    _ => concat(&["cannot be run (", &e.to_string(), ")"]),
                };
                let (program, variable) = (&self.program, &self.named_by);
                Err(match &self.wrapper {
                    Some(wrapper) => concat(&["`", wrapper, "`, cargo's rustc wrapper, ", &why]),
                    None if variable.is_empty() => concat(&[
                        "the C++ compiler `",
                        program,
                        "` ",
                        &why,
                        "; set CXX to a C++20 compiler",
                    ]),
                    None => concat(&[
                        "the C++ compiler `",
                        program,
                        "` named by ",
                        variable,
                        " ",
                        &why,
                        "; set ",
                        variable,
                        " to a C++20 compiler",
                    ]),
                })
            }
        }
    }
}

/// A compile under way: the unit's index, the jobserver token it runs on
/// (none for the job cargo gave this script) and the compiler.
struct Running {
    unit: usize,
    token: Option<u8>,
    child: Child,
}

/// Passes the compiler's messages in `out/UNIT.log` on as cargo warnings,
/// and those of a failed compile, or of one that wrote no object, also into
/// `errors`.
fn report(unit: &str, out: &str, succeeded: bool, errors: &mut String, directives: &mut String) {
    let messages = fs::read_to_string(concat(&[out, "/", unit, ".log"])).unwrap_or_default();
    if !succeeded {
        push_line(errors, &["compiling ", unit, " failed:\n", &messages]);
    } else if !Path::new(&concat(&[out, "/", unit, ".o"])).is_file() {
        push_line(
            errors,
            &[
                "compiling ",
                unit,
                " wrote no ",
                unit,
                ".o, though the compiler reported success\n",
                &messages,
            ],
        );
    }
    for line in messages.lines() {
        push_line(directives, &["cargo:warning=", line]);
    }
}

/// Kills the compiles still running and gives their tokens back.
fn stop(running: &mut [Running], jobs: &mut Jobserver) {
    for compile in running {
        let _ = compile.child.kill();
        let _ = compile.child.wait();
        jobs.release(compile.token);
    }
}

/// The first of the default compilers on PATH.
fn default_compiler() -> String {
    let path = std::env::var_os("PATH").unwrap_or_default();
    for program in &DEFAULT_COMPILERS {
        for dir in std::env::split_paths(&path) {
            let file = dir.join(concat(&[program, std::env::consts::EXE_SUFFIX]));
            if file.is_file() {
                return (*program).to_string();
            }
        }
    }
    fail("no C++ compiler found (tried `clang++`, `g++`, `c++`); install one or set CXX to a C++20 compiler", "")
}

/// sccache, when cargo runs rustc through it.
fn sccache_wrapper(env: &mut Env) -> Option<String> {
    for variable in &["RUSTC_WRAPPER", "CARGO_BUILD_RUSTC_WRAPPER"] {
        push_line(
            &mut env.directives,
            &["cargo:rerun-if-env-changed=", variable],
        );
        if let Ok(wrapper) = var(variable) {
            if file_stem(wrapper.trim()) == "sccache" {
                return Some(wrapper.trim().to_string());
            }
        }
    }
    None
}

/// A program's file name without folders and `.exe`.
fn file_stem(program: &str) -> &str {
    match Path::new(program).file_stem() {
        Some(stem) => stem.to_str().unwrap_or(""),
        None => "",
    }
}

/// Cargo's jobserver, where one can be read: a compile beside the first
/// takes a token (a byte) from it and writes it back when it ends. Without
/// one, as many compiles run at once as cargo has jobs.
struct Jobserver {
    tokens: Option<File>,
    free_jobs: usize,
}

impl Jobserver {
    fn from_env(jobs: usize, directives: &mut String) -> Jobserver {
        let tokens = match var("CARGO_MAKEFLAGS") {
            Ok(flags) => open_jobserver(&flags, directives),
            Err(_) => None,
        };
        Jobserver {
            tokens,
            free_jobs: jobs.saturating_sub(1),
        }
    }

    /// A token if one is free now; never waits.
    fn acquire(&mut self) -> Option<u8> {
        let mut byte = [0u8];
        match &mut self.tokens {
            Some(file) => match file.read(&mut byte) {
                Ok(1) => Some(byte[0]),
                _ => None,
            },
            None if self.free_jobs > 0 => {
                self.free_jobs -= 1;
                Some(b'+')
            }
            None => None,
        }
    }

    fn release(&mut self, token: Option<u8>) {
        let Some(byte) = token else { return };
        match &mut self.tokens {
            Some(file) => {
                let _ = file.write_all(&[byte]);
            }
            None => self.free_jobs += 1,
        }
    }
}

/// The jobserver named by `--jobserver-auth=` (or the older
/// `--jobserver-fds=`) in MAKEFLAGS-style flags, opened without blocking:
/// `fifo:PATH`, or `R,W`, the descriptors of a pipe this process inherited,
/// opened anew through /proc so that our reads do not block other holders.
/// A `fifo:` path that is no FIFO is passed over with a warning: reading
/// and writing tokens in an ordinary file would change it.
fn open_jobserver(flags: &str, directives: &mut String) -> Option<File> {
    let mut auth = None;
    for word in flags.split_whitespace() {
        for prefix in &["--jobserver-auth=", "--jobserver-fds="] {
            if let Some(value) = word.strip_prefix(prefix) {
                auth = Some(value);
            }
        }
    }
    let auth = auth?;
    if let Some(path) = auth.strip_prefix("fifo:") {
        if !is_fifo(path) {
            push_line(
                directives,
                &[
                    "cargo:warning=the jobserver `",
                    path,
                    "` in CARGO_MAKEFLAGS is no FIFO; it is not used",
                ],
            );
            return None;
        }
        return open_nonblocking(path);
    }
    let read_fd = auth.split(',').next()?;
    number(read_fd)?;
    if cfg!(any(target_os = "linux", target_os = "android")) {
        open_nonblocking(&concat(&["/proc/self/fd/", read_fd]))
    } else {
        None
    }
}

#[cfg(unix)]
fn is_fifo(path: &str) -> bool {
    use std::os::unix::fs::FileTypeExt;
    match fs::metadata(path) {
        Ok(meta) => meta.file_type().is_fifo(),
        Err(_) => false,
    }
}

#[cfg(not(unix))]
fn is_fifo(_: &str) -> bool {
    false
}

#[cfg(unix)]
fn open_nonblocking(path: &str) -> Option<File> {
    use std::os::unix::fs::OpenOptionsExt;
    #[cfg(any(target_os = "linux", target_os = "android"))]
    const O_NONBLOCK: i32 = match () {
        _ if cfg!(any(target_arch = "mips", target_arch = "mips64")) => 0x80,
        _ if cfg!(any(target_arch = "sparc", target_arch = "sparc64")) => 0x4000,
        _ => 0o4000,
    };
    #[cfg(not(any(target_os = "linux", target_os = "android")))]
    const O_NONBLOCK: i32 = 4;
    let mut options = fs::OpenOptions::new();
    options.read(true).write(true).custom_flags(O_NONBLOCK);
    options.open(path).ok()
}

#[cfg(not(unix))]
fn open_nonblocking(_: &str) -> Option<File> {
    None
}

/// Archives the units' objects in `out` for a linker that cannot take them
/// by name.
fn archive(env: &mut Env, archive: &str, units: &[String], out: &str) {
    let (variable, ar) = match env.nonblank_var("AR") {
        Some((variable, value)) => (variable, value.trim().to_string()),
        None => ("AR".to_string(), "ar".to_string()),
    };
    let _ = fs::remove_file(archive);
    let mut command = Command::new(&ar);
    command.arg("crs").arg(archive);
    for unit in units {
        command.arg(concat(&[out, "/", unit, ".o"]));
    }
    match command.output() {
        Ok(output) if output.status.success() => {}
        Ok(output) => fail(
            &concat(&["archiving the C++ core with `", &ar, "` failed"]),
            &String::from_utf8_lossy(&output.stderr),
        ),
        Err(e) => fail(
            &concat(&[
                "cannot run the archiver `",
                &ar,
                "` (",
                &e.to_string(),
                "); set ",
                &variable,
                " to an archiver such as `ar`",
            ]),
            "",
        ),
    }
}

/// The C++ standard library to link, or "" when CXXSTDLIB is set empty.
fn cxx_stdlib(env: &mut Env) -> String {
    match env.var("CXXSTDLIB") {
        Some((_, lib)) => lib.trim().to_string(),
        None if is_llvm_libcxx_target(&env.target) => "c++".to_string(),
        None => "stdc++".to_string(),
    }
}

/// The triple with `_` for `-`, as in `CXX_x86_64_unknown_linux_gnu`.
// The string searches of the standard library (replace, contains) are
// avoided here: their generic code costs more to compile than this loop.
fn underscored(triple: &str) -> String {
    let mut text = String::new();
    for c in triple.chars() {
        text.push(if c == '-' { '_' } else { c });
    }
    text
}

/// Apple's targets: their linker takes no object by its file name, and
/// they link LLVM's libc++.
fn is_apple_target(triple: &str) -> bool {
    for part in triple.split('-') {
        if part == "apple" {
            return true;
        }
    }
    false
}

/// Apple's and FreeBSD's targets link LLVM's libc++ by default.
fn is_llvm_libcxx_target(triple: &str) -> bool {
    for part in triple.split('-') {
        if part == "apple" || part.starts_with("freebsd") {
            return true;
        }
    }
    false
}

/// The `core/NAME` folders named by `"core/NAME/**"` lines of Cargo.toml's
/// `include` list, in their order there.
fn plugin_folders(root: &str) -> Vec<String> {
    let manifest = match fs::read_to_string(concat(&[root, "/Cargo.toml"])) {
        Ok(text) => text,
        Err(e) => fail(
            &concat(&["cannot read ", root, "/Cargo.toml: ", &e.to_string()]),
            "",
        ),
    };
    let mut folders = Vec::new();
    for line in manifest.lines() {
        let entry = line.trim();
        let entry = entry.strip_suffix(',').unwrap_or(entry);
        let (head, tail) = ("\"core/", "/**\"");
        if entry.len() > head.len() + tail.len() && entry.starts_with(head) && entry.ends_with(tail)
        {
            folders.push(entry[1..entry.len() - tail.len()].to_string());
        }
    }
    if folders.is_empty() {
        fail(
            "Cargo.toml's `include` list names no \"core/NAME/**\" folder",
            "",
        );
    }
    folders
}

/// The .cpp files of `folders`, relative to core/, with each one's
/// estimated compile cost, costliest first.
fn read_sources(root: &str, folders: &[String]) -> Vec<(usize, String)> {
    let mut sources = Vec::new();
    for folder in folders {
        let dir = concat(&[root, "/", folder]);
        let entries = match fs::read_dir(&dir) {
            Ok(entries) => entries,
            Err(e) => fail(&concat(&["cannot read ", &dir, ": ", &e.to_string()]), ""),
        };
        for entry in entries {
            let Ok(entry) = entry else { continue };
            let name = entry.file_name().to_string_lossy().into_owned();
            if name.ends_with(".cpp") {
                let size = match entry.metadata() {
                    Ok(meta) => meta.len() as usize,
                    Err(_) => 0,
                };
                let path = concat(&[&folder["core/".len()..], "/", &name]);
                insert_sorted(&mut sources, (FILE_COST + size, path));
            }
        }
    }
    sources
}

/// Inserts by descending cost, then by name: a stable order without the
/// standard sort, whose generic code costs more to compile than this file.
fn insert_sorted(list: &mut Vec<(usize, String)>, item: (usize, String)) {
    let mut at = list.len();
    while at > 0
        && (list[at - 1].0 < item.0 || (list[at - 1].0 == item.0 && list[at - 1].1 > item.1))
    {
        at -= 1;
    }
    list.insert(at, item);
}

/// Writes the unity translation units `unit0.cpp`, ... in `out` (the
/// standard headers are read once per unit, not once per source), the
/// sources spread by cost, each onto the lightest unit so far; a file's
/// cost is its size plus a fixed cost for the header code each file
/// instantiates. Returns the units' names; unchanged units are not
/// rewritten.
fn write_units(sources: Vec<(usize, String)>, out: &str) -> Vec<String> {
    let count = UNITS.min(sources.len().max(1));
    let mut units: Vec<(usize, String)> = vec![(0, String::new()); count];
    for (cost, source) in sources {
        let mut lightest = 0;
        for i in 1..count {
            if units[i].0 < units[lightest].0 {
                lightest = i;
            }
        }
        units[lightest].0 += cost;
        push_line(&mut units[lightest].1, &["#include \"", &source, "\""]);
    }
    let mut names = Vec::new();
    for (i, (_, text)) in units.iter().enumerate() {
        let name = concat(&["unit", &decimal(i)]);
        let path = concat(&[out, "/", &name, ".cpp"]);
        let unchanged = match fs::read_to_string(&path) {
            Ok(old) => old == *text,
            Err(_) => false,
        };
        if !unchanged {
            if let Err(e) = fs::write(&path, text) {
                fail(&concat(&["cannot write ", &path, ": ", &e.to_string()]), "");
            }
        }
        names.push(name);
    }
    names
}

/// `parts` joined: the one way this script builds a text, which compiles to
/// far less code than a formatting macro at every call.
fn concat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text
}

/// Appends `parts` and a line end to `out`.
fn push_line(out: &mut String, parts: &[&str]) {
    for part in parts {
        out.push_str(part);
    }
    out.push('\n');
}

/// `value` in decimal digits.
fn decimal(mut value: usize) -> String {
    let mut digits = Vec::new();
    loop {
        digits.push(b'0' + (value % 10) as u8);
        value /= 10;
        if value == 0 {
            break;
        }
    }
    let mut text = String::new();
    while let Some(digit) = digits.pop() {
        text.push(digit as char);
    }
    text
}

/// A decimal number, without the standard parse's generic code.
fn number(text: &str) -> Option<usize> {
    if text.is_empty() {
        return None;
    }
    let mut value: usize = 0;
    for byte in text.bytes() {
        if !byte.is_ascii_digit() {
            return None;
        }
        value = value.checked_mul(10)?.checked_add((byte - b'0') as usize)?;
    }
    Some(value)
}

/// A path cargo passes in the environment.
fn path_var(name: &str) -> String {
    match var(name) {
        Ok(path) => path,
        Err(_) => fail(
            &concat(&[name, " is not set to a UTF-8 path; build with cargo"]),
            "",
        ),
    }
}

/// Stops the build with `message` as the first line cargo shows, then `details`.
fn fail(message: &str, details: &str) -> ! {
    println!("cargo::error=derive(Tetherable): {message}");
    eprintln!("error: {message}\n{details}");
    exit(1);
}
