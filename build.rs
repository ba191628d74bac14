// Compiles the C++ core under core/ (all but core/source) into a static
// library linked into the proc macro. Tools and flags come from the
// environment as usual: CXX, CXXFLAGS, CXXSTDLIB and AR, each also as
// VAR_<target>, VAR_<target_with_underscores>, HOST_VAR or TARGET_VAR.
//
// Cargo compiles this file before anything else of the plug-in, so its
// compile time is paid in every clean build: it is written with plain loops
// and few generic calls, whose code compiles in far less time than that of
// iterator chains, closures, sorting and string searches (BENCHMARKS.md).

use std::env::var;
use std::fs;
use std::io::ErrorKind;
use std::process::{exit, Child, Command, Stdio};

// -Og builds as fast as -O0 and runs nearly as fast as -O2; without
// exceptions and type information each unit compiles faster (figures in
// BENCHMARKS.md). Running out of memory then ends the process, as in rustc.
const FLAGS: [&str; 5] = ["-Og", "-std=c++20", "-fPIC", "-fno-exceptions", "-fno-rtti"];
/// Tried in this order when CXX is not set; the message of a failure lists them.
const DEFAULT_COMPILERS: [&str; 3] = ["c++", "g++", "clang++"];
/// Rust text (lexer, token dump, Unicode tables) is read only by the
/// command-line expander: rustc hands the plug-in its tokens ready-made.
const SOURCE_TEXT_FOLDER: &str = "source";
/// One unit per job: the standard headers are read once per unit, and with
/// more than four jobs that cost outweighs the shorter units.
const MAX_UNITS: usize = 4;
/// The compile cost of a file apart from its own code, in bytes of source.
const FILE_COST: usize = 3000;

fn main() {
    let root = path_var("CARGO_MANIFEST_DIR");
    let out = path_var("OUT_DIR");
    let core = format!("{root}/core");
    let mut env = Env {
        target: var("TARGET").unwrap_or_default(),
        host: var("HOST").unwrap_or_default(),
        directives: String::new(),
    };
    let (folders, sources) = read_core(&core);
    let jobs = number(&var("NUM_JOBS").unwrap_or_default()).unwrap_or(1);
    let units = write_units(sources, jobs, &out);
    let compiler = Compiler::from_env(&mut env, &core);
    let objects = compiler.compile(&units, &mut env.directives);
    archive(&mut env, &format!("{out}/libtether_core.a"), &objects);
    let stdlib = cxx_stdlib(&mut env);

    // Printed only once the build succeeded, so that a failure's message is
    // the first line of the build script's output.
    let mut directives = env.directives;
    directives += "cargo:rerun-if-changed=build.rs\n";
    for folder in &folders {
        directives += &format!("cargo:rerun-if-changed={folder}\n");
    }
    directives += &format!("cargo:rustc-link-search=native={out}\n");
    directives += "cargo:rustc-link-lib=static=tether_core\n";
    if !stdlib.is_empty() {
        directives += &format!("cargo:rustc-link-lib={stdlib}\n");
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
            format!("{name}_{}", self.target),
            format!("{name}_{}", underscored(&self.target)),
            format!("{kind}_{name}"),
            name.to_string(),
        ];
        let mut found = None;
        for candidate in &candidates {
            self.directives += &format!("cargo:rerun-if-env-changed={candidate}\n");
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

/// The C++ compiler: the program named by a variable, or the defaults to
/// try in order, and the flags to pass it.
struct Compiler {
    candidates: Vec<String>,
    named_by: Option<String>,
    flags: Vec<String>,
}

impl Compiler {
    /// CXX's first word is the program, the rest leading flags; then ours,
    /// then CXXFLAGS (which may override ours).
    fn from_env(env: &mut Env, core: &str) -> Compiler {
        let mut compiler = Compiler {
            candidates: Vec::new(),
            named_by: None,
            flags: Vec::new(),
        };
        match env.nonblank_var("CXX") {
            Some((variable, value)) => {
                for word in value.split_whitespace() {
                    match compiler.candidates.is_empty() {
                        true => compiler.candidates.push(word.to_string()),
                        false => compiler.flags.push(word.to_string()),
                    }
                }
                compiler.named_by = Some(variable);
            }
            None => {
                for program in &DEFAULT_COMPILERS {
                    compiler.candidates.push((*program).to_string());
                }
            }
        }
        for flag in &FLAGS {
            compiler.flags.push((*flag).to_string());
        }
        if let Some((_, value)) = env.var("CXXFLAGS") {
            for flag in value.split_whitespace() {
                compiler.flags.push(flag.to_string());
            }
        }
        compiler.flags.push(format!("-I{core}"));
        compiler
    }

    /// Compiles every unit at once (there are no more units than jobs);
    /// returns the objects and adds the compiler's warnings to `directives`.
    fn compile(mut self, units: &[String], directives: &mut String) -> Vec<String> {
        let mut running: Vec<(&String, String, Child)> = Vec::new();
        for unit in units {
            let object = format!("{}.o", &unit[..unit.len() - ".cpp".len()]);
            let child = self.start(unit, &object);
            running.push((unit, object, child));
        }
        let mut objects = Vec::new();
        let mut errors = String::new();
        for (unit, object, child) in running {
            let output = match child.wait_with_output() {
                Ok(output) => output,
                Err(e) => fail(&format!("waiting for the C++ compiler failed: {e}"), ""),
            };
            let messages = String::from_utf8_lossy(&output.stderr);
            if !output.status.success() {
                errors += &format!("compiling {unit} failed:\n{messages}\n");
            }
            for line in messages.lines() {
                *directives += &format!("cargo:warning={line}\n");
            }
            objects.push(object);
        }
        if !errors.is_empty() {
            fail(
                "the C++ core did not compile; the compiler's messages follow",
                &errors,
            );
        }
        objects
    }

    /// Starts the first candidate that exists, which then stays the only one.
    fn start(&mut self, unit: &str, object: &str) -> Child {
        while !self.candidates.is_empty() {
            let mut command = Command::new(&self.candidates[0]);
            for flag in &self.flags {
                command.arg(flag);
            }
            command.arg("-c").arg(unit).arg("-o").arg(object);
            match command.stdout(Stdio::null()).stderr(Stdio::piped()).spawn() {
                Ok(child) => {
                    self.candidates.truncate(1);
                    return child;
                }
                Err(e) if e.kind() == ErrorKind::NotFound && self.named_by.is_none() => {
                    self.candidates.remove(0);
                }
                Err(e) => {
                    let program = &self.candidates[0];
                    let variable = self.named_by.as_deref().unwrap_or("CXX");
                    let why = match e.kind() {
                        ErrorKind::NotFound => "was not found".to_string(),
                        _ => format!("cannot be run ({e})"),
                    };
                    fail(&format!("the C++ compiler `{program}` named by {variable} {why}; set {variable} to a C++20 compiler"), "");
                }
            }
        }
        fail("no C++ compiler found (tried `c++`, `g++`, `clang++`); install one or set CXX to a C++20 compiler", "")
    }
}

fn archive(env: &mut Env, archive: &str, objects: &[String]) {
    let (variable, ar) = match env.nonblank_var("AR") {
        Some((variable, value)) => (variable, value.trim().to_string()),
        None => ("AR".to_string(), "ar".to_string()),
    };
    let _ = fs::remove_file(archive);
    let mut command = Command::new(&ar);
    command.arg("crs").arg(archive);
    for object in objects {
        command.arg(object);
    }
    match command.output() {
        Ok(output) if output.status.success() => {}
        Ok(output) => fail(
            &format!("archiving the C++ core with `{ar}` failed"),
            &String::from_utf8_lossy(&output.stderr),
        ),
        Err(e) => fail(
            &format!(
                "cannot run the archiver `{ar}` ({e}); set {variable} to an archiver such as `ar`"
            ),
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

/// Apple's and FreeBSD's targets link LLVM's libc++ by default.
fn is_llvm_libcxx_target(triple: &str) -> bool {
    for part in triple.split('-') {
        if part == "apple" || part.starts_with("freebsd") {
            return true;
        }
    }
    false
}

/// The folders under core/ the plug-in is built from, in name order, and
/// their .cpp files with each one's estimated compile cost, costliest first.
fn read_core(core: &str) -> (Vec<String>, Vec<(usize, String)>) {
    let mut folders = Vec::new();
    for entry in read_dir(core) {
        let Ok(entry) = entry else { continue };
        let path = entry.path();
        if path.is_dir() && !path.ends_with(SOURCE_TEXT_FOLDER) {
            insert_sorted(&mut folders, (0, path.to_string_lossy().into_owned()));
        }
    }
    let mut sources = Vec::new();
    for (_, folder) in &folders {
        for entry in read_dir(folder) {
            let Ok(entry) = entry else { continue };
            let path = entry.path().to_string_lossy().into_owned();
            if path.ends_with(".cpp") {
                insert_sorted(&mut sources, (compile_cost(&path), path));
            }
        }
    }
    let mut names = Vec::new();
    for (_, folder) in folders {
        names.push(folder);
    }
    (names, sources)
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

fn read_dir(dir: &str) -> fs::ReadDir {
    match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&format!("cannot read {dir}: {e}"), ""),
    }
}

/// A file's share of compile time, estimated by its size plus a fixed cost
/// per file, for the header code each file instantiates (the small derive
/// files, built from token templates, cost more than their size says).
/// It balances the units better than counting parentheses (BENCHMARKS.md).
fn compile_cost(source: &str) -> usize {
    let size = fs::metadata(source).map(|meta| meta.len() as usize).unwrap_or(0);
    FILE_COST + size
}

/// Writes one unity translation unit per job (the standard headers are read
/// once per unit, not once per source), the sources spread by cost, each
/// onto the lightest unit so far. Unchanged units are not rewritten.
fn write_units(sources: Vec<(usize, String)>, jobs: usize, out: &str) -> Vec<String> {
    let count = jobs.clamp(1, MAX_UNITS).min(sources.len().max(1));
    let mut units: Vec<(usize, String)> = vec![(0, String::new()); count];
    for (cost, source) in sources {
        let mut lightest = 0;
        for i in 1..count {
            if units[i].0 < units[lightest].0 {
                lightest = i;
            }
        }
        units[lightest].0 += cost;
        units[lightest].1 += &format!("#include \"{source}\"\n");
    }
    let mut paths = Vec::new();
    for (i, (_, text)) in units.iter().enumerate() {
        let path = format!("{out}/unit{i}.cpp");
        let unchanged = match fs::read_to_string(&path) {
            Ok(old) => old == *text,
            Err(_) => false,
        };
        if !unchanged {
            if let Err(e) = fs::write(&path, text) {
                fail(&format!("cannot write {path}: {e}"), "");
            }
        }
        paths.push(path);
    }
    paths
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
            &format!("{name} is not set to a UTF-8 path; build with cargo"),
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
