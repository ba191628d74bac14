// Compiles the C++ core under core/ (all but core/source) into a static
// library linked into the proc macro. Tools and flags come from the
// environment as usual: CXX, CXXFLAGS, CXXSTDLIB and AR, each also as
// VAR_<target>, VAR_<target_with_underscores>, HOST_VAR or TARGET_VAR.
//
// Kept small on purpose: cargo compiles this file before anything else of
// the plug-in, so every line here is paid in every clean build.

use std::env;
use std::fs;
use std::io::ErrorKind;
use std::path::{Path, PathBuf};
use std::process::{exit, Child, Command, Stdio};

// -Og builds as fast as -O0 and runs within 20% of -O2 (BENCHMARKS.md).
const FLAGS: [&str; 4] = ["-Og", "-std=c++20", "-fPIC", "-fexceptions"];
const DEFAULT_COMPILERS: [&str; 3] = ["c++", "g++", "clang++"];
/// Rust text (lexer, token dump, Unicode tables) is read only by the
/// command-line expander: rustc hands the plug-in its tokens ready-made.
const SOURCE_TEXT_FOLDER: &str = "source";
/// Two units compile faster than one or three with two jobs, and the
/// standard headers are read once per unit, so more jobs than this do not pay.
const MAX_UNITS: usize = 4;
/// The compile cost of a file apart from its own code, in parentheses.
const FILE_COST: u64 = 100;

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let out = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let mut tools = Tools::from_cargo();
    let core = root.join("core");
    let folders = core_folders(&core);
    let sources = sources_of(&folders);

    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse().ok())
        .unwrap_or(1);
    let units = write_units(&sources, jobs, &out);
    let (compiler, flags) = tools.compiler(&core);
    let (objects, warnings) = compile_all(&compiler, &flags, &units);
    let archive = out.join("libtether_core.a");
    tools.archive(&archive, &objects);

    // Printed only once the build succeeded, so that a failure's message is
    // the first line of the build script's output.
    let stdlib = tools.cxx_stdlib();
    let mut directives = tools.watched;
    directives.extend(warnings.lines().map(|line| format!("warning={line}")));
    directives.push("rerun-if-changed=build.rs".into());
    for folder in &folders {
        directives.push(format!("rerun-if-changed={}", folder.display()));
    }
    directives.push(format!("rustc-link-search=native={}", out.display()));
    directives.push("rustc-link-lib=static=tether_core".into());
    if let Some(stdlib) = stdlib {
        directives.push(format!("rustc-link-lib={stdlib}"));
    }
    for directive in directives {
        println!("cargo:{directive}");
    }
}

/// Tool variables for the target, and the names looked up, which cargo
/// watches for changes.
struct Tools {
    target: String,
    host: String,
    watched: Vec<String>,
}

impl Tools {
    fn from_cargo() -> Self {
        let target = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default();
        Tools {
            target,
            host,
            watched: Vec::new(),
        }
    }

    /// `name` as `NAME_<target>`, `NAME_<target_with_underscores>`,
    /// `HOST_NAME` or `TARGET_NAME`, then `NAME`; the first one set, with its name.
    fn var(&mut self, name: &str) -> Option<(String, String)> {
        let kind = if self.target == self.host {
            "HOST"
        } else {
            "TARGET"
        };
        let candidates = [
            format!("{name}_{}", self.target),
            format!("{name}_{}", self.target.replace('-', "_")),
            format!("{kind}_{name}"),
            name.to_string(),
        ];
        let mut found = None;
        for candidate in candidates {
            if found.is_none() {
                found = env::var(&candidate)
                    .ok()
                    .map(|value| (candidate.clone(), value));
            }
            self.watched
                .push(format!("rerun-if-env-changed={candidate}"));
        }
        found
    }

    /// The compiler and its flags: the words of CXX after the program,
    /// ours, then CXXFLAGS (which may override ours).
    fn compiler(&mut self, core: &Path) -> (Compiler, Vec<String>) {
        let cxx = self
            .var("CXX")
            .filter(|(_, value)| !value.trim().is_empty());
        let mut flags: Vec<String> = Vec::new();
        let compiler = match cxx {
            Some((variable, value)) => {
                let mut words = value.split_whitespace().map(String::from);
                let program = words.next().unwrap();
                flags.extend(words);
                Compiler {
                    candidates: vec![program],
                    variable,
                    named: true,
                }
            }
            None => Compiler {
                candidates: DEFAULT_COMPILERS.map(String::from).to_vec(),
                variable: "CXX".into(),
                named: false,
            },
        };
        flags.extend(FLAGS.map(String::from));
        if let Some((_, value)) = self.var("CXXFLAGS") {
            flags.extend(value.split_whitespace().map(String::from));
        }
        flags.push(format!("-I{}", core.display()));
        (compiler, flags)
    }

    /// The C++ standard library to link, or none when CXXSTDLIB is set empty.
    fn cxx_stdlib(&mut self) -> Option<String> {
        match self.var("CXXSTDLIB") {
            Some((_, lib)) if lib.trim().is_empty() => None,
            Some((_, lib)) => Some(lib.trim().to_string()),
            None if self.target.contains("apple") || self.target.contains("freebsd") => {
                Some("c++".into())
            }
            None => Some("stdc++".into()),
        }
    }

    fn archive(&mut self, archive: &Path, objects: &[PathBuf]) {
        let (variable, ar) = self
            .var("AR")
            .filter(|(_, value)| !value.trim().is_empty())
            .unwrap_or(("AR".into(), "ar".into()));
        let _ = fs::remove_file(archive);
        let result = Command::new(ar.trim())
            .arg("crs")
            .arg(archive)
            .args(objects)
            .output();
        match result {
            Ok(output) if output.status.success() => {}
            Ok(output) => fail(&format!("archiving the C++ core with `{ar}` failed"), &output.stderr),
            Err(e) => fail(&format!("cannot run the archiver `{ar}` ({e}); set {variable} to an archiver such as `ar`"), b""),
        }
    }
}

/// The compiler named by a variable, or the defaults to try in order.
struct Compiler {
    candidates: Vec<String>,
    variable: String,
    named: bool,
}

/// Starts every unit's compilation at once (there are no more units than
/// jobs) and waits for all; returns the objects and the compiler's warnings.
fn compile_all(compiler: &Compiler, flags: &[String], units: &[PathBuf]) -> (Vec<PathBuf>, String) {
    let objects: Vec<PathBuf> = units.iter().map(|unit| unit.with_extension("o")).collect();
    let mut running = Vec::new();
    let mut program = None;
    for (unit, object) in units.iter().zip(&objects) {
        let (name, child) = start(compiler, program, flags, unit, object);
        program = Some(name);
        running.push((unit, child));
    }
    let (mut warnings, mut errors) = (String::new(), String::new());
    for (unit, child) in running {
        let output = child
            .wait_with_output()
            .unwrap_or_else(|e| fail(&format!("waiting for the C++ compiler failed: {e}"), b""));
        let messages = String::from_utf8_lossy(&output.stderr);
        if output.status.success() {
            warnings += &messages;
        } else {
            errors += &format!("compiling {} failed:\n{messages}\n", unit.display());
        }
    }
    if !errors.is_empty() {
        fail(
            "the C++ core did not compile; the compiler's messages follow",
            errors.as_bytes(),
        );
    }
    (objects, warnings)
}

/// Starts `program`, or the first of the compiler's candidates that exists.
fn start<'a>(
    compiler: &'a Compiler,
    program: Option<&'a str>,
    flags: &[String],
    unit: &Path,
    object: &Path,
) -> (&'a str, Child) {
    let candidates: Vec<&str> = match program {
        Some(program) => vec![program],
        None => compiler.candidates.iter().map(String::as_str).collect(),
    };
    for candidate in &candidates {
        let mut command = Command::new(candidate);
        command
            .args(flags)
            .arg("-c")
            .arg(unit)
            .arg("-o")
            .arg(object);
        match command.stdout(Stdio::null()).stderr(Stdio::piped()).spawn() {
            Ok(child) => return (candidate, child),
            Err(e) if e.kind() == ErrorKind::NotFound => continue,
            Err(e) => fail(
                &format!(
                    "cannot run the C++ compiler `{candidate}` ({e}); set {} to a C++20 compiler",
                    compiler.variable
                ),
                b"",
            ),
        }
    }
    let message = match program.or(compiler.named.then(|| candidates[0])) {
        Some(program) => format!(
            "the C++ compiler `{program}` named by {} was not found; set {0} to a C++20 compiler",
            compiler.variable
        ),
        None => format!(
            "no C++ compiler found (tried `{}`); install one or set CXX to a C++20 compiler",
            candidates.join("`, `")
        ),
    };
    fail(&message, b"")
}

/// The folders under core/ that the plug-in is built from, in a stable order.
fn core_folders(core: &Path) -> Vec<PathBuf> {
    let entries = fs::read_dir(core)
        .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", core.display()), b""));
    let mut folders: Vec<PathBuf> = entries
        .flatten()
        .map(|entry| entry.path())
        .filter(|path| path.is_dir() && !path.ends_with(SOURCE_TEXT_FOLDER))
        .collect();
    folders.sort();
    folders
}

/// The .cpp files of the folders, each with its estimated compile cost.
fn sources_of(folders: &[PathBuf]) -> Vec<(u64, PathBuf)> {
    let mut sources = Vec::new();
    for folder in folders {
        for entry in fs::read_dir(folder).into_iter().flatten().flatten() {
            let path = entry.path();
            if path.extension().is_some_and(|e| e == "cpp") {
                sources.push((compile_cost(&path), path));
            }
        }
    }
    sources.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(&b.1)));
    sources
}

/// A file's share of compile time, estimated by its parentheses (calls,
/// declarations, conditions; a large data table costs little to compile)
/// plus a fixed cost per file, for the header code each file instantiates.
/// Measured on the core's files, this splits two units within 5% of each
/// other, where parentheses alone left one 25% heavier.
fn compile_cost(source: &Path) -> u64 {
    let text = fs::read(source).unwrap_or_default();
    FILE_COST + text.iter().filter(|&&b| b == b'(').count() as u64
}

/// Writes one unity translation unit per job (the standard headers are read
/// once per unit, not once per source), the sources spread by cost, heaviest
/// first onto the lightest unit. Unchanged units are not rewritten.
fn write_units(sources: &[(u64, PathBuf)], jobs: usize, out: &Path) -> Vec<PathBuf> {
    let count = jobs.clamp(1, MAX_UNITS).min(sources.len().max(1));
    let mut units = vec![(0, String::new()); count];
    for (cost, source) in sources {
        let lightest = units.iter_mut().min_by_key(|unit| unit.0).unwrap();
        lightest.0 += cost;
        lightest.1 += &format!("#include \"{}\"\n", source.display());
    }
    let mut paths = Vec::new();
    for (i, (_, text)) in units.iter().enumerate() {
        let path = out.join(format!("unit{i}.cpp"));
        if fs::read_to_string(&path).ok().as_deref() != Some(text) {
            fs::write(&path, text)
                .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", path.display()), b""));
        }
        paths.push(path);
    }
    paths
}

/// Stops the build with `message` as the first line cargo shows, then `details`.
fn fail(message: &str, details: &[u8]) -> ! {
    println!("cargo::error=derive(Tetherable): {message}");
    eprintln!("error: {message}");
    eprintln!("{}", String::from_utf8_lossy(details));
    exit(1);
}
