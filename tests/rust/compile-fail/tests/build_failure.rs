//! When no C++ compiler runs, building the plug-in stops with one message,
//! first in cargo's output, that names the variable to set.
#![cfg(unix)]

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use tether_compile_fail::repository_root;

/// The first line cargo prints when building the plug-in with `vars` set.
fn first_line_of_build(root: &Path, vars: &[(&str, &str)]) -> String {
    let cargo = env::var("CARGO").unwrap_or_else(|_| "cargo".into());
    let mut command = Command::new(cargo);
    command
        .args([
            "build",
            "--offline",
            "-q",
            "--color=never",
            "-p",
            "tether-derive",
            "--lib",
        ])
        .current_dir(root)
        .env("CARGO_TARGET_DIR", root.join("target/build-failure"))
        .env_remove("CARGO_BUILD_TARGET_DIR");
    for var in ["CXX", "HOST_CXX", "CXXFLAGS"] {
        command.env_remove(var);
    }
    command.envs(vars.iter().copied());
    let output = command.output().expect("cargo runs");
    assert!(
        !output.status.success(),
        "the build succeeded with {vars:?}"
    );
    let stderr = String::from_utf8_lossy(&output.stderr);
    stderr.lines().next().unwrap_or_default().to_string()
}

/// A PATH holding only the linker rustc needs (`cc`), so that no C++
/// compiler is found; rustc itself is named by RUSTC.
fn path_without_compilers(root: &Path) -> (PathBuf, String) {
    let dir = root.join("target/build-failure/bin");
    fs::create_dir_all(&dir).unwrap();
    let cc = env::split_paths(&env::var_os("PATH").unwrap_or_default())
        .map(|d| d.join("cc"))
        .find(|p| p.exists())
        .expect("cc is on PATH");
    let link = dir.join("cc");
    let _ = fs::remove_file(&link);
    std::os::unix::fs::symlink(cc, &link).unwrap();
    let sysroot = Command::new("rustc")
        .args(["--print", "sysroot"])
        .output()
        .expect("rustc runs");
    let sysroot = String::from_utf8(sysroot.stdout).unwrap();
    (dir, format!("{}/bin/rustc", sysroot.trim()))
}

#[test]
fn a_missing_compiler_is_reported_first_with_the_variable_to_set() {
    let root = repository_root();
    let (bin, rustc) = path_without_compilers(&root);
    let bin = bin.to_str().unwrap();
    let cases: [(&[(&str, &str)], &str); 3] = [
        (
            &[("CXX", "tether-no-such-compiler")],
            "the C++ compiler `tether-no-such-compiler` named by CXX was not found; set CXX to a C++20 compiler",
        ),
        (
            &[("HOST_CXX", "tether-no-such-compiler"), ("CXX", "c++")],
            "the C++ compiler `tether-no-such-compiler` named by HOST_CXX was not found; set HOST_CXX to a C++20 compiler",
        ),
        (
            &[("PATH", bin), ("RUSTC", &rustc)],
            "no C++ compiler found (tried `clang++`, `g++`, `c++`); install one or set CXX to a C++20 compiler",
        ),
    ];
    for (vars, message) in cases {
        let line = first_line_of_build(&root, vars);
        assert!(
            line.starts_with("error: ") && line.ends_with(&format!("derive(Tetherable): {message}")),
            "with {vars:?} the build's first line is\n  {line}\nnot an error ending in\n  {message}"
        );
    }
}
