// Compiles the C++ core (every .cpp under core/) into a static library and
// links it into the proc macro. Tools and flags come from the environment as
// usual: CXX, CXXFLAGS, CXXSTDLIB and AR, each also as VAR_<target> and as
// HOST_VAR or TARGET_VAR.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{exit, Command};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

// -Og: measured as fast to compile as -O0 and within 20% of -O2 at run time
// (see BENCHMARKS.md); a clean build is paid far more often than the
// difference in expansion time adds up to.
const OPT_LEVEL: &str = "-Og";
const DEFAULT_COMPILERS: [&str; 3] = ["c++", "g++", "clang++"];
const LIBRARY: &str = "tether_core";
/// core/source reads Rust text (lexer, token dump, Unicode tables) for the
/// command-line expander: inside the compiler, rustc hands the plug-in its
/// tokens ready-made, so the plug-in is built without that folder.
const SOURCE_TEXT_FOLDER: &str = "source";

fn main() {
    let manifest_dir = PathBuf::from(
        env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR is set by cargo"),
    );
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR is set by cargo"));
    let env = BuildEnv::from_cargo();
    let core = manifest_dir.join("core");

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed={}", core.display());
    let files = cpp_files(&core, &core.join(SOURCE_TEXT_FOLDER));
    for file in &files {
        println!("cargo:rerun-if-changed={}", file.display());
    }
    let sources: Vec<&PathBuf> = files
        .iter()
        .filter(|f| f.extension().is_some_and(|e| e == "cpp"))
        .collect();

    let compiler = find_compiler(&env);
    let mut flags = compiler.args.clone();
    flags.push(OPT_LEVEL.to_string());
    flags.extend(
        env.var("CXXFLAGS")
            .unwrap_or_default()
            .split_whitespace()
            .map(String::from),
    );
    // The core catches every exception at the C ABI, so it needs them enabled.
    flags.extend(["-std=c++20", "-fPIC", "-fexceptions"].map(String::from));
    flags.push(format!("-I{}", core.display()));

    let object_dir = out_dir.join("objects");
    fs::create_dir_all(&object_dir)
        .unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", object_dir.display())));
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse().ok())
        .unwrap_or(1)
        .max(1);
    let units = unity_units(&sources, jobs, &object_dir);
    let units: Vec<&PathBuf> = units.iter().collect();
    let objects = compile_all(
        &compiler.program,
        &flags,
        &object_dir,
        &units,
        &object_dir,
        jobs,
    );

    let archive = out_dir.join(format!("lib{LIBRARY}.a"));
    make_archive(&env, &archive, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={LIBRARY}");
    if let Some(stdlib) = env.cxx_stdlib() {
        println!("cargo:rustc-link-lib={stdlib}");
    }
}

/// The target and host triples and the lookup of tool variables.
struct BuildEnv {
    target: String,
    host: String,
}

impl BuildEnv {
    fn from_cargo() -> Self {
        let target = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default();
        BuildEnv { target, host }
    }

    /// `name` for this target: `NAME_<triple>`, `NAME_<triple with underscores>`,
    /// `HOST_NAME` or `TARGET_NAME`, then `NAME`. Every form is watched for changes.
    fn var(&self, name: &str) -> Option<String> {
        self.var_named(name).map(|(_, value)| value)
    }

    /// As `var`, with the name of the variable that was set.
    fn var_named(&self, name: &str) -> Option<(String, String)> {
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
        for candidate in &candidates {
            println!("cargo:rerun-if-env-changed={candidate}");
        }
        candidates
            .into_iter()
            .find_map(|c| env::var(&c).ok().map(|value| (c, value)))
    }

    /// The C++ standard library to link, or none when CXXSTDLIB is set empty.
    fn cxx_stdlib(&self) -> Option<String> {
        match self.var("CXXSTDLIB") {
            Some(lib) if lib.trim().is_empty() => None,
            Some(lib) => Some(lib.trim().to_string()),
            None if self.target.contains("apple") || self.target.contains("freebsd") => {
                Some("c++".into())
            }
            None => Some("stdc++".into()),
        }
    }
}

struct Compiler {
    program: String,
    args: Vec<String>,
}

/// CXX as given (a program with optional leading arguments), else the first
/// default compiler that runs.
fn find_compiler(env: &BuildEnv) -> Compiler {
    if let Some((variable, cxx)) = env.var_named("CXX").filter(|(_, c)| !c.trim().is_empty()) {
        let mut words = cxx.split_whitespace().map(String::from);
        let program = words.next().unwrap_or_default();
        if !runs(&program) {
            fail(&format!("the C++ compiler `{program}` named by {variable} cannot be run; set {variable} to a C++20 compiler"));
        }
        return Compiler {
            program,
            args: words.collect(),
        };
    }
    match DEFAULT_COMPILERS.iter().find(|c| runs(c)) {
        Some(program) => Compiler {
            program: program.to_string(),
            args: Vec::new(),
        },
        None => fail(&format!(
            "no C++ compiler found (tried {}); install one or set CXX to a C++20 compiler",
            DEFAULT_COMPILERS.join(", ")
        )),
    }
}

fn runs(program: &str) -> bool {
    Command::new(program)
        .arg("--version")
        .output()
        .is_ok_and(|o| o.status.success())
}

/// Every .cpp and .h file under `root` but outside `skip`, in a stable order.
fn cpp_files(root: &Path, skip: &Path) -> Vec<PathBuf> {
    let mut files = Vec::new();
    let mut dirs = vec![root.to_path_buf()];
    while let Some(dir) = dirs.pop() {
        let entries = fs::read_dir(&dir)
            .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", dir.display())));
        for entry in entries.flatten() {
            let path = entry.path();
            if path.is_dir() {
                if path != skip {
                    dirs.push(path);
                }
            } else if path.extension().is_some_and(|e| e == "cpp" || e == "h") {
                files.push(path);
            }
        }
    }
    files.sort();
    files
}

/// Groups the sources into one translation unit per job, balanced by their
/// cost: the standard headers every source includes are then read once per
/// job instead of once per source, which is most of a clean build's time.
fn unity_units(sources: &[&PathBuf], jobs: usize, out: &Path) -> Vec<PathBuf> {
    let count = jobs.clamp(1, sources.len().max(1));
    let mut by_size: Vec<(u64, &PathBuf)> = sources
        .iter()
        .map(|s| (compile_cost(s), *s))
        .collect();
    by_size.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut units: Vec<(u64, String)> = vec![(0, String::new()); count];
    for (size, source) in by_size {
        let lightest = units.iter_mut().min_by_key(|u| u.0).expect("at least one unit");
        lightest.0 += size;
        lightest.1 += &format!("#include \"{}\"\n", source.display());
    }
    units
        .iter()
        .enumerate()
        .map(|(i, (_, text))| {
            let path = out.join(format!("unit{i}.cpp"));
            if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
                fs::write(&path, text)
                    .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", path.display())));
            }
            path
        })
        .collect()
}

/// A file's share of compile time, estimated by its parentheses (calls,
/// declarations, conditions): a large data table costs little to compile.
fn compile_cost(source: &Path) -> u64 {
    fs::read(source)
        .map(|text| text.iter().filter(|&&b| b == b'(').count() as u64)
        .unwrap_or(0)
}

/// Compiles the sources on up to `jobs` threads; returns the objects in source order.
fn compile_all(
    program: &str,
    flags: &[String],
    root: &Path,
    sources: &[&PathBuf],
    out: &Path,
    jobs: usize,
) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|s| {
            let relative = s.strip_prefix(root).unwrap_or(s).with_extension("o");
            out.join(relative.to_string_lossy().replace(['/', '\\'], "_"))
        })
        .collect();
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs.min(sources.len()) {
            scope.spawn(|| loop {
                let index = next.fetch_add(1, Ordering::Relaxed);
                let Some(source) = sources.get(index) else {
                    break;
                };
                if let Err(message) = compile(program, flags, source, &objects[index]) {
                    failures.lock().unwrap().push(message);
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        fail(&failures.join("\n"));
    }
    objects
}

fn compile(program: &str, flags: &[String], source: &Path, object: &Path) -> Result<(), String> {
    let mut command = Command::new(program);
    command
        .args(flags)
        .arg("-c")
        .arg(source)
        .arg("-o")
        .arg(object);
    let output = command
        .output()
        .map_err(|e| format!("cannot run `{program}`: {e}; set CXX to a C++20 compiler"))?;
    let diagnostics = String::from_utf8_lossy(&output.stderr);
    if !output.status.success() {
        return Err(format!(
            "compiling {} failed: {command:?}\n{diagnostics}",
            source.display()
        ));
    }
    for line in diagnostics.lines() {
        println!("cargo:warning={line}");
    }
    Ok(())
}

fn make_archive(env: &BuildEnv, archive: &Path, objects: &[PathBuf]) {
    let ar = env
        .var("AR")
        .filter(|a| !a.trim().is_empty())
        .unwrap_or_else(|| "ar".into());
    let _ = fs::remove_file(archive);
    let mut command = Command::new(&ar);
    command.arg("crs").arg(archive).args(objects);
    match command.output() {
        Ok(output) if output.status.success() => {}
        Ok(output) => fail(&format!(
            "archiving failed: {command:?}\n{}",
            String::from_utf8_lossy(&output.stderr)
        )),
        Err(e) => fail(&format!("cannot run `{ar}`: {e}; set AR to an archiver")),
    }
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    exit(1);
}
