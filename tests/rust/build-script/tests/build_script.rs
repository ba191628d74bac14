//! The plug-in's build.rs, compiled once and run with the variables cargo
//! would give it, in a folder whose only tools are stand-ins: each logs how
//! it was called and from where, compilers wait a moment so that compiles
//! overlap when they may, and wrappers run the command they wrap.
#![cfg(target_os = "linux")]

use std::fs::{self, File, OpenOptions};
use std::io::{Read, Write};
use std::os::unix::fs::{OpenOptionsExt, PermissionsExt};
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::OnceLock;

const ROOT: &str = concat!(env!("CARGO_MANIFEST_DIR"), "/../../..");
const O_NONBLOCK: i32 = 0o4000;

fn root() -> PathBuf {
    fs::canonicalize(ROOT).unwrap()
}

fn build_script() -> &'static Path {
    static BINARY: OnceLock<PathBuf> = OnceLock::new();
    BINARY.get_or_init(|| {
        let binary = Path::new(env!("CARGO_TARGET_TMPDIR")).join("build-script-under-test");
        let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
        let status = Command::new(rustc)
            .args(["--edition", "2021", "-o"])
            .arg(&binary)
            .arg(root().join("build.rs"))
            .status()
            .unwrap();
        assert!(status.success(), "build.rs did not compile");
        binary
    })
}

/// Logs `cwd tool args` to `calls`, `+`/`-` around a compile to `events`.
const STAND_IN: &str = r#"#!/bin/sh
PATH="$BIN:/usr/bin:/bin"
tool=$(basename "$0")
echo "$(pwd) $tool $*" >>"$CASE/calls"
case $tool in
  sccache|ccache) exec "$@" ;;
  ar|llvm-ar) shift; : >"$1"; exit 0 ;;
esac
echo + >>"$CASE/events"
object=
while [ $# -gt 0 ]; do [ "$1" = -o ] && object=$2; shift; done
sleep 0.3
[ -n "${SAY:-}" ] && echo "$object: $SAY" >&2
[ "$object" = "${FAIL:-}" ] && exit 1
[ "$object" = "${NO_OBJECT:-}" ] && exit 0
: >"$object"
echo - >>"$CASE/events"
"#;

struct Outcome {
    success: bool,
    stdout: String,
    stderr: String,
    /// Each call as `cwd tool args`, the case folder written `CASE` and the
    /// repository `ROOT`.
    calls: Vec<String>,
    most_at_once: usize,
    out: PathBuf,
}

/// Runs the build script in a fresh folder for `name` with stand-ins for
/// `tools` on PATH and `vars` set; `shell` (if not empty) starts it.
fn run(name: &str, tools: &[&str], vars: &[(&str, &str)], shell: &str) -> Outcome {
    let case = Path::new(env!("CARGO_TARGET_TMPDIR"))
        .join("build-script")
        .join(name);
    let _ = fs::remove_dir_all(&case);
    let (bin, out) = (case.join("bin"), case.join("out"));
    fs::create_dir_all(&bin).unwrap();
    fs::create_dir_all(&out).unwrap();
    for tool in tools.iter().chain(&["ar", "sccache", "ccache"]) {
        let path = bin.join(tool);
        fs::create_dir_all(path.parent().unwrap()).unwrap();
        fs::write(&path, STAND_IN).unwrap();
        fs::set_permissions(&path, fs::Permissions::from_mode(0o755)).unwrap();
    }
    let mut command = match shell {
        "" => Command::new(build_script()),
        script => {
            let mut command = Command::new("/bin/sh");
            command.args(["-c", script, "sh"]).arg(build_script());
            command
        }
    };
    command
        .env_clear()
        .env("PATH", &bin)
        .env("BIN", &bin)
        .env("CASE", &case)
        .env("CARGO_MANIFEST_DIR", root())
        .env("OUT_DIR", &out)
        .env("TARGET", "x86_64-unknown-linux-gnu")
        .env("HOST", "x86_64-unknown-linux-gnu")
        .env("NUM_JOBS", "1");
    for (variable, value) in vars {
        command.env(variable, value.replace("$CASE", case.to_str().unwrap()));
    }
    let output = command.output().unwrap();
    let calls = fs::read_to_string(case.join("calls")).unwrap_or_default();
    let calls = calls
        .replace(case.to_str().unwrap(), "CASE")
        .replace(root().to_str().unwrap(), "ROOT");
    let events = fs::read_to_string(case.join("events")).unwrap_or_default();
    let (mut now, mut most_at_once) = (0usize, 0);
    for event in events.lines() {
        now = if event == "+" { now + 1 } else { now - 1 };
        most_at_once = most_at_once.max(now);
    }
    Outcome {
        success: output.status.success(),
        stdout: String::from_utf8_lossy(&output.stdout).into_owned(),
        stderr: String::from_utf8_lossy(&output.stderr).into_owned(),
        calls: calls.lines().map(str::to_string).collect(),
        most_at_once,
        out,
    }
}

/// Variables set for a case.
type Vars = &'static [(&'static str, &'static str)];

const OURS: &str = "-O0 -std=c++20 -fPIC -fno-exceptions -fno-rtti";

#[test]
fn the_first_compile_of_each_setting_is_the_expected_command() {
    // name, tools on PATH, variables, the first call logged
    let cases: &[(&str, &[&str], Vars, String)] = &[
        (
            "clang_first",
            &["clang++", "g++", "c++"],
            &[],
            format!("CASE/out clang++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "then_g++",
            &["g++", "c++"],
            &[],
            format!("CASE/out g++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "then_c++",
            &["c++"],
            &[],
            format!("CASE/out c++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "cxx_and_flags",
            &["clang++", "g++"],
            &[("CXX", "g++ -m64"), ("CXXFLAGS", "-O2 -g")],
            format!("CASE/out g++ -m64 {OURS} -O2 -g -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "cxx_for_the_target",
            &["clang++", "g++"],
            &[("CXX", "clang++"), ("CXX_x86_64_unknown_linux_gnu", "g++")],
            format!("CASE/out g++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "sccache_wraps",
            &["clang++"],
            &[("RUSTC_WRAPPER", "$CASE/bin/sccache")],
            format!("CASE/out sccache clang++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "sccache_from_cargo_config",
            &["g++"],
            &[("CARGO_BUILD_RUSTC_WRAPPER", "sccache"), ("CXX", "g++")],
            format!("CASE/out sccache g++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "cxx_wrapper_stays",
            &["g++"],
            &[("RUSTC_WRAPPER", "sccache"), ("CXX", "ccache g++")],
            format!("CASE/out ccache g++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "other_rustc_wrapper",
            &["clang++"],
            &[("RUSTC_WRAPPER", "/usr/bin/env")],
            format!("CASE/out clang++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
        (
            "cxx_path_with_a_space",
            &["my tools/g++"],
            &[("CXX", "$CASE/bin/my tools/g++")],
            format!("CASE/out g++ {OURS} -IROOT/core -c unit0.cpp -o unit0.o"),
        ),
    ];
    let links = "cargo:rustc-link-lib=static:+verbatim=unit0.o\n\
                 cargo:rustc-link-lib=static:+verbatim=unit1.o\n";
    for (name, tools, vars, first_call) in cases {
        let outcome = run(name, tools, vars, "");
        assert!(outcome.success, "{name}: {}", outcome.stdout);
        assert_eq!(outcome.calls.first(), Some(first_call), "{name}");
        for call in &outcome.calls {
            assert!(!call.contains(" ar "), "{name}: no archiver: {call}");
        }
        let search = format!("cargo:rustc-link-search=native={}\n", outcome.out.display());
        assert!(
            outcome.stdout.contains(&(search + links)),
            "{name}: {}",
            outcome.stdout
        );
    }
}

#[test]
fn objects_are_archived_only_for_apples_linker() {
    // name, variables, the archiver's call, cargo's link directive
    let cases: &[(&str, Vars, &str)] = &[
        (
            "apple_ar",
            &[],
            "ar crs CASE/out/libtether_core.a CASE/out/unit0.o CASE/out/unit1.o",
        ),
        (
            "apple_ar_named",
            &[("AR", "llvm-ar")],
            "llvm-ar crs CASE/out/libtether_core.a CASE/out/unit0.o CASE/out/unit1.o",
        ),
    ];
    for (name, vars, archive) in cases {
        let mut vars = vars.to_vec();
        vars.push(("TARGET", "aarch64-apple-darwin"));
        vars.push(("HOST", "aarch64-apple-darwin"));
        let outcome = run(name, &["clang++", "llvm-ar"], &vars, "");
        assert!(outcome.success, "{name}: {}", outcome.stdout);
        assert!(
            outcome.calls.last().unwrap().ends_with(archive),
            "{name}: {:?}",
            outcome.calls
        );
        assert!(
            outcome
                .stdout
                .contains("cargo:rustc-link-lib=static=tether_core\n"),
            "{name}"
        );
        assert!(
            !outcome.stdout.contains("+verbatim"),
            "{name}: {}",
            outcome.stdout
        );
        assert!(
            outcome.stdout.contains("cargo:rustc-link-lib=c++\n"),
            "{name}"
        );
    }
}

#[test]
fn refusals_name_the_cause_and_what_is_supported() {
    let cases: &[(&str, Vars, &str)] = &[
        (
            "msvc_target",
            &[("TARGET", "x86_64-pc-windows-msvc")],
            "the target x86_64-pc-windows-msvc builds with MSVC, which is not supported; supported: a GCC-style C++20 compiler (clang++ or g++) for a Unix-like target",
        ),
        (
            "msvc_compiler",
            &[("CXX", "clang-cl")],
            "the C++ compiler `clang-cl` named by CXX is MSVC-style, which is not supported; supported: a GCC-style C++20 compiler (clang++ or g++) for a Unix-like target",
        ),
    ];
    for (name, vars, message) in cases {
        let outcome = run(name, &["g++"], vars, "");
        assert!(!outcome.success, "{name}");
        assert_eq!(
            outcome.stdout.lines().next(),
            Some(&*format!("cargo::error=derive(Tetherable): {message}")),
            "{name}"
        );
    }
}

#[test]
fn the_compilers_messages_reach_cargo() {
    let vars = [("SAY", "warning: look here")];
    let outcome = run("compiler_warns", &["g++"], &vars, "");
    assert!(outcome.success, "{}", outcome.stdout);
    for unit in ["unit0", "unit1"] {
        let warning = format!("cargo:warning={unit}.o: warning: look here");
        assert!(
            outcome.stdout.contains(&warning),
            "{unit}: {}",
            outcome.stdout
        );
    }

    let vars = [("SAY", "error: no such thing"), ("FAIL", "unit1.o")];
    let outcome = run("compiler_fails", &["g++"], &vars, "");
    assert!(!outcome.success);
    assert_eq!(
        outcome.stdout.lines().next(),
        Some("cargo::error=derive(Tetherable): the C++ core did not compile; the compiler's messages follow")
    );
    let failure = "compiling unit1 failed:\nunit1.o: error: no such thing\n";
    assert!(outcome.stderr.contains(failure), "{}", outcome.stderr);
    assert!(
        !outcome.stderr.contains("compiling unit0 failed"),
        "{}",
        outcome.stderr
    );
}

#[test]
fn a_compile_that_writes_no_object_fails_though_an_old_one_is_there() {
    let vars = [("NO_OBJECT", "unit1.o")];
    let old_objects = r#": >"$OUT_DIR/unit0.o"; : >"$OUT_DIR/unit1.o"; exec "$1""#;
    let outcome = run("no_object", &["g++"], &vars, old_objects);
    assert!(!outcome.success, "{}", outcome.stdout);
    assert_eq!(
        outcome.stdout.lines().next(),
        Some("cargo::error=derive(Tetherable): the C++ core did not compile; the compiler's messages follow")
    );
    assert!(
        outcome
            .stderr
            .contains("compiling unit1 wrote no unit1.o, though the compiler reported success"),
        "{}",
        outcome.stderr
    );
    assert!(!outcome.out.join("unit1.o").exists());
}

/// A fifo holding `tokens` tokens, kept open so that they stay in it.
fn jobserver(case: &str, tokens: usize) -> (PathBuf, File) {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("jobservers");
    fs::create_dir_all(&dir).unwrap();
    let fifo = dir.join(case);
    let _ = fs::remove_file(&fifo);
    assert!(Command::new("mkfifo")
        .arg(&fifo)
        .status()
        .unwrap()
        .success());
    let mut file = OpenOptions::new()
        .read(true)
        .write(true)
        .custom_flags(O_NONBLOCK)
        .open(&fifo)
        .unwrap();
    file.write_all(&b"abcdefgh"[..tokens]).unwrap();
    (fifo, file)
}

#[test]
fn compiles_at_once_are_as_many_as_cargo_allows() {
    // name, NUM_JOBS, jobserver tokens (None: no jobserver), how it is passed, most compiles at once
    let cases: &[(&str, &str, Option<usize>, &str, usize)] = &[
        ("one_job", "1", None, "", 1),
        ("jobs_without_jobserver", "4", None, "", 2),
        ("fifo_no_token", "4", Some(0), "fifo", 1),
        ("fifo_one_token", "1", Some(1), "fifo", 2),
        ("pipe_no_token", "4", Some(0), "descriptors", 1),
        ("pipe_one_token", "1", Some(1), "descriptors", 2),
    ];
    for (name, jobs, tokens, form, most_at_once) in cases {
        let server = tokens.map(|tokens| jobserver(name, tokens));
        let (flags, shell) = match (&server, *form) {
            (Some((fifo, _)), "fifo") => (
                format!("-j --jobserver-auth=fifo:{}", fifo.display()),
                String::new(),
            ),
            (Some((fifo, _)), _) => (
                "-j --jobserver-fds=8,8 --jobserver-auth=8,8".to_string(),
                format!("exec 8<>'{}'; exec \"$1\"", fifo.display()),
            ),
            (None, _) => (String::new(), String::new()),
        };
        let vars = [("NUM_JOBS", *jobs), ("CARGO_MAKEFLAGS", &*flags)];
        let outcome = run(name, &["g++"], &vars, &shell);
        assert!(outcome.success, "{name}: {}", outcome.stdout);
        assert_eq!(outcome.most_at_once, *most_at_once, "{name}");
        if let Some((_, mut file)) = server {
            let mut left = [0u8; 8];
            let count = file.read(&mut left).unwrap_or(0);
            assert_eq!(count, tokens.unwrap(), "{name}: tokens given back");
        }
    }
}

#[test]
fn a_jobserver_path_that_is_no_fifo_is_left_alone() {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("jobservers");
    fs::create_dir_all(&dir).unwrap();
    let file = dir.join("plain_file");
    fs::write(&file, "ab").unwrap();
    let flags = format!("-j --jobserver-auth=fifo:{}", file.display());
    let vars = [("NUM_JOBS", "1"), ("CARGO_MAKEFLAGS", &*flags)];
    let outcome = run("jobserver_plain_file", &["g++"], &vars, "");
    assert!(outcome.success, "{}", outcome.stdout);
    assert_eq!(outcome.most_at_once, 1, "NUM_JOBS rules, no token was read");
    assert_eq!(fs::read_to_string(&file).unwrap(), "ab");
    let warning = format!(
        "cargo:warning=the jobserver `{}` in CARGO_MAKEFLAGS is no FIFO; it is not used",
        file.display()
    );
    assert!(outcome.stdout.contains(&warning), "{}", outcome.stdout);
}

#[test]
fn units_are_the_same_for_any_job_count_and_name_each_plugin_file_once() {
    let units = |jobs: &str| {
        let outcome = run(
            &format!("units_{jobs}_jobs"),
            &["g++"],
            &[("NUM_JOBS", jobs)],
            "",
        );
        assert!(outcome.success, "{}", outcome.stdout);
        let mut text = String::new();
        for unit in ["unit0.cpp", "unit1.cpp"] {
            text += &fs::read_to_string(outcome.out.join(unit)).unwrap();
            text += "--\n";
        }
        text
    };
    let one_job = units("1");
    assert_eq!(one_job, units("16"));

    let mut expected = Vec::new();
    for folder in fs::read_dir(root().join("core")).unwrap() {
        let folder = folder.unwrap().path();
        let name = folder.file_name().unwrap().to_str().unwrap().to_string();
        if !folder.is_dir() || name == "source" {
            continue;
        }
        for file in fs::read_dir(&folder).unwrap() {
            let file = file.unwrap().file_name().into_string().unwrap();
            if file.ends_with(".cpp") {
                expected.push(format!("#include \"{name}/{file}\""));
            }
        }
    }
    let mut included: Vec<String> = one_job
        .lines()
        .filter(|line| *line != "--")
        .map(str::to_string)
        .collect();
    expected.sort();
    included.sort();
    assert_eq!(included, expected);
}
