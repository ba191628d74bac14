//! `Tethered` at run time: the order and number of drops on every path, on
//! panics too, and values that stay readable while their tethers move.
//!
//! The values read their borrowed bytes in this file's own code, so that a
//! sanitizer sees a read of freed memory (std's precompiled code is not
//! instrumented).

use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::ffi::{CStr, CString, OsStr, OsString};
use std::ops::Deref;
use std::panic;
use std::path::{Path, PathBuf};
use std::rc::Rc;
use std::sync::{Arc, OnceLock};
use std::thread;

use tether::{CloneableOwner, StableOwner, Tetherable, Tethered};

thread_local! {
    static LOG: RefCell<Vec<String>> = const { RefCell::new(Vec::new()) };
}

fn log(event: impl Into<String>) {
    LOG.with(|log| log.borrow_mut().push(event.into()));
}

fn take_log() -> Vec<String> {
    LOG.with(|log| log.take())
}

/// The bytes as text, each byte read here.
fn text(bytes: &[u8]) -> String {
    bytes.iter().map(|&byte| char::from(byte)).collect()
}

/// An owner of bytes on the heap that logs its drop.
struct Owner(Box<[u8]>);

impl Deref for Owner {
    type Target = [u8];
    fn deref(&self) -> &[u8] {
        &self.0
    }
}

impl Drop for Owner {
    fn drop(&mut self) {
        log("owner");
    }
}

// SAFETY: the bytes are in a box, which stays where it is, unchanged, until
// the owner drops.
unsafe impl StableOwner for Owner {}

/// A value that borrows the owner's bytes, and reads and logs them when it
/// is dropped.
#[derive(Tetherable)]
struct Reader<'x> {
    bytes: &'x [u8],
    panics_on_drop: bool,
}

impl Drop for Reader<'_> {
    fn drop(&mut self) {
        log(format!("value {}", text(self.bytes)));
        if self.panics_on_drop {
            panic!("value");
        }
    }
}

fn reader(bytes: &[u8]) -> Reader<'_> {
    Reader {
        bytes,
        panics_on_drop: false,
    }
}

fn owner() -> Owner {
    Owner(Box::from(&b"abc"[..]))
}

type Tether = Tethered<Reader<'static>, Owner>;

/// A name, what it runs, and the log it must leave.
type Case = (&'static str, fn(), &'static [&'static str]);

#[test]
fn the_value_drops_once_before_the_owner_on_every_path() {
    let cases: [Case; 11] = [
        (
            "dropped",
            || drop(Tether::new(owner(), reader)),
            &["value abc", "owner"],
        ),
        (
            "into_owner",
            || {
                let owner = Tether::new(owner(), reader).into_owner();
                log(format!("returned {}", text(&owner)));
            },
            &["value abc", "returned abc", "owner"],
        ),
        (
            "try_new_or_recover fails",
            || {
                let failed = Tether::try_new_or_recover(owner(), |_| Err("error"));
                let (owner, error) = failed.err().unwrap();
                log(format!("returned {} with {error}", text(&owner)));
            },
            &["returned abc with error", "owner"],
        ),
        (
            "try_new fails",
            || log(Tether::try_new(owner(), |_| Err("error")).err().unwrap()),
            &["owner", "error"],
        ),
        (
            "the builder panics",
            || drop(Tether::new(owner(), |_| panic!("builder"))),
            &["owner", "panic builder"],
        ),
        (
            "the value's drop panics",
            || {
                drop(Tether::new(owner(), |bytes| Reader {
                    bytes,
                    panics_on_drop: true,
                }))
            },
            &["value abc", "owner", "panic value"],
        ),
        (
            "into_owner and the value's drop panics",
            || {
                let tether = Tether::new(owner(), |bytes| Reader {
                    bytes,
                    panics_on_drop: true,
                });
                drop(tether.into_owner());
            },
            &["value abc", "owner", "panic value"],
        ),
        (
            "map to a part",
            || {
                drop(
                    Tether::new(owner(), reader)
                        .map::<Reader, _>(|value, _| reader(&value.bytes[1..])),
                )
            },
            &["value abc", "value bc", "owner"],
        ),
        (
            "try_map fails",
            || {
                let mapped =
                    Tether::new(owner(), reader).try_map::<Reader, _, _>(|_, _| Err("error"));
                log(mapped.err().unwrap());
            },
            &["value abc", "owner", "error"],
        ),
        (
            "the map closure panics",
            || drop(Tether::new(owner(), reader).map::<Reader, _>(|_, _| panic!("map"))),
            &["value abc", "owner", "panic map"],
        ),
        (
            "with_mut replaces the value",
            || {
                let mut tether = Tether::new(owner(), reader);
                tether.with_mut(|value, bytes| *value = reader(&bytes[2..]));
                log(format!("holds {}", text(tether.get().bytes)));
            },
            &["value abc", "holds c", "value c", "owner"],
        ),
    ];
    for (name, run, expected) in cases {
        if let Err(panic) = panic::catch_unwind(run) {
            let message = panic.downcast_ref::<&str>().copied().unwrap_or("?");
            log(format!("panic {message}"));
        }
        assert_eq!(take_log(), expected, "{name}");
    }
}

/// Three bytes of static text, different for each `i`.
fn bytes(i: usize) -> &'static [u8] {
    &b"abcdefghijklmnopqrstuvwxyz"[i % 24..][..3]
}

/// An owner's target read as its bytes.
trait ByteView {
    fn byte_view(&self) -> &[u8];
}

impl ByteView for [u8] {
    fn byte_view(&self) -> &[u8] {
        self
    }
}

impl ByteView for [u8; 3] {
    fn byte_view(&self) -> &[u8] {
        self
    }
}

impl ByteView for str {
    fn byte_view(&self) -> &[u8] {
        self.as_bytes()
    }
}

impl ByteView for CStr {
    fn byte_view(&self) -> &[u8] {
        self.to_bytes()
    }
}

impl ByteView for OsStr {
    fn byte_view(&self) -> &[u8] {
        self.as_encoded_bytes()
    }
}

impl ByteView for Path {
    fn byte_view(&self) -> &[u8] {
        self.as_os_str().as_encoded_bytes()
    }
}

fn tether_bytes<O>(owner: O) -> Tethered<&'static [u8], O>
where
    O: StableOwner,
    O::Target: ByteView,
{
    Tethered::new(owner, |target| target.byte_view())
}

/// Tethers of `make`'s owners pushed until their vector has moved them
/// several times, each still reading its own bytes, in the vector.
fn moved_through_a_vec<O>(make: fn(&'static [u8]) -> O) -> Vec<Tethered<&'static [u8], O>>
where
    O: StableOwner,
    O::Target: ByteView,
{
    let tethers: Vec<_> = (0..40).map(|i| tether_bytes(make(bytes(i)))).collect();
    check_bytes(&tethers);
    tethers
}

fn check_bytes<O: StableOwner>(tethers: &[Tethered<&'static [u8], O>]) {
    for (i, tether) in tethers.iter().enumerate() {
        let owner = std::any::type_name::<O>();
        assert_eq!(text(tether.get()), text(bytes(i)), "{owner}");
    }
}

fn moved_through_a_thread<O>(make: fn(&'static [u8]) -> O)
where
    O: StableOwner + Send,
    O::Target: ByteView,
{
    let tethers = moved_through_a_vec(make);
    let tethers = thread::spawn(move || {
        check_bytes(&tethers);
        tethers
    })
    .join()
    .unwrap();
    check_bytes(&tethers);
}

fn utf8(bytes: &'static [u8]) -> &'static str {
    std::str::from_utf8(bytes).unwrap()
}

fn c_string(bytes: &[u8]) -> CString {
    CString::new(bytes).unwrap()
}

/// A static C string with the text of `bytes`.
fn static_c_str(bytes: &[u8]) -> &'static CStr {
    static ALL: OnceLock<Vec<CString>> = OnceLock::new();
    let all = ALL.get_or_init(|| (0..24).map(|i| c_string(self::bytes(i))).collect());
    all.iter().find(|c| c.to_bytes() == bytes).unwrap()
}

#[test]
fn owners_of_each_kind_keep_their_values_readable_while_moved() {
    moved_through_a_thread(Box::<[u8]>::from);
    moved_through_a_thread(|bytes| Box::new(<[u8; 3]>::try_from(bytes).unwrap()));
    moved_through_a_thread(<[u8]>::to_vec);
    moved_through_a_thread(|bytes| String::from_utf8(bytes.to_vec()).unwrap());
    moved_through_a_thread(Arc::<[u8]>::from);
    moved_through_a_thread(|bytes| bytes);
    moved_through_a_vec(Rc::<[u8]>::from);
    moved_through_a_vec(|bytes| Owner(Box::from(bytes)));
    take_log();
    moved_through_a_thread(|bytes| Cow::Borrowed(utf8(bytes)));
    moved_through_a_thread(|bytes| Cow::<str>::Owned(utf8(bytes).to_owned()));
    moved_through_a_thread(Cow::Borrowed);
    moved_through_a_thread(|bytes| Cow::<[u8]>::Owned(bytes.to_vec()));
    moved_through_a_thread(|bytes| Cow::Borrowed(static_c_str(bytes)));
    moved_through_a_thread(|bytes| Cow::<CStr>::Owned(c_string(bytes)));
    moved_through_a_thread(|bytes| Cow::Borrowed(OsStr::new(utf8(bytes))));
    moved_through_a_thread(|bytes| Cow::<OsStr>::Owned(OsString::from(utf8(bytes))));
    moved_through_a_thread(|bytes| Cow::Borrowed(Path::new(utf8(bytes))));
    moved_through_a_thread(|bytes| Cow::<Path>::Owned(PathBuf::from(utf8(bytes))));
    moved_through_a_thread(|bytes| OsString::from(utf8(bytes)));
    moved_through_a_thread(|bytes| PathBuf::from(utf8(bytes)));
    moved_through_a_thread(c_string);
    #[cfg(feature = "bytes")]
    {
        moved_through_a_thread(bytes::Bytes::from_static);
        moved_through_a_thread(|bytes| bytes::Bytes::from(bytes.to_vec()));
    }
    #[cfg(feature = "memmap2")]
    moved_through_a_thread(mapped::map);
}

/// Memory maps of files that hold given bytes.
#[cfg(feature = "memmap2")]
mod mapped {
    use std::fs;
    use std::sync::atomic::{AtomicUsize, Ordering};

    /// A read-only map of a new file that holds `bytes`; the file is
    /// removed at once, the map keeps its pages.
    pub fn map(bytes: &[u8]) -> memmap2::Mmap {
        static FILES: AtomicUsize = AtomicUsize::new(0);
        let number = FILES.fetch_add(1, Ordering::Relaxed);
        let path = std::env::temp_dir().join(format!("tether-{}-{number}", std::process::id()));
        fs::write(&path, bytes).unwrap();
        let file = fs::File::open(&path).unwrap();
        fs::remove_file(&path).unwrap();
        // SAFETY: no one else knows the file, which is removed and never
        // written again.
        unsafe { memmap2::Mmap::map(&file) }.unwrap()
    }
}

/// A tether and its clone borrow the same bytes, which stay readable when
/// the original is dropped.
fn clones_share_the_target<O: CloneableOwner>(owner: O)
where
    O::Target: ByteView,
{
    let first = tether_bytes(owner);
    let second = first.clone();
    assert!(std::ptr::eq(*first.get(), *second.get()));
    drop(first);
    assert_eq!(text(second.get()), "abc");
}

#[test]
fn owners_whose_clones_share_the_target() {
    clones_share_the_target(Rc::<[u8]>::from(&b"abc"[..]));
    clones_share_the_target(Arc::<str>::from("abc"));
    clones_share_the_target(&b"abc"[..]);
    #[cfg(feature = "bytes")]
    {
        clones_share_the_target(bytes::Bytes::from_static(b"abc"));
        clones_share_the_target(bytes::Bytes::from(b"abc".to_vec()));
    }
}

#[test]
fn a_clone_shares_the_owners_target() {
    let first: Tethered<Vec<&'static str>, Rc<str>> =
        Tethered::new(Rc::from("one two"), |text| text.split(' ').collect());
    let weak = Rc::downgrade(first.owner());
    let second = first.clone();
    assert_eq!(Rc::strong_count(second.owner()), 2);
    assert!(std::ptr::eq(first.get()[1], second.get()[1]));
    drop(first);
    assert_eq!(Rc::strong_count(second.owner()), 1);
    assert_eq!(text(second.get()[1].as_bytes()), "two");
    drop(second);
    assert!(weak.upgrade().is_none());
}

#[test]
fn threads_share_a_tether() {
    let words: Tethered<Vec<&'static str>, Arc<str>> =
        Tethered::new(Arc::from("a b c"), |text| text.split(' ').collect());
    let words = &words;
    let joined: Vec<String> = thread::scope(|scope| {
        let readers: Vec<_> = (0..3)
            .map(|i| scope.spawn(move || text(words.get()[i].as_bytes())))
            .collect();
        readers.into_iter().map(|r| r.join().unwrap()).collect()
    });
    assert_eq!(joined, ["a", "b", "c"]);
}

/// A `Box` owner passed by value beside a borrow of its target: the write
/// through the borrow must be seen through the owner (an optimiser that
/// took the box for the one pointer to its target would return 10). Run
/// also in release mode.
#[test]
fn a_tether_passed_by_value_sees_writes_through_its_value() {
    #[inline(never)]
    fn write_through_both(tether: Tethered<&'static Cell<u8>, Box<Cell<u8>>>) -> u8 {
        tether.owner().set(10);
        tether.get().set(20);
        tether.owner().get()
    }
    let tether = Tethered::new(Box::new(Cell::new(0)), |cell| cell);
    assert_eq!(write_through_both(tether), 20);
}
