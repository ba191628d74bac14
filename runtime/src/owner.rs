//! The owners that a [`Tethered`](crate::Tethered) can keep its value's data in.

#![deny(clippy::undocumented_unsafe_blocks)]

use alloc::borrow::Cow;
use alloc::boxed::Box;
use alloc::ffi::CString;
use alloc::rc::Rc;
use alloc::string::String;
use alloc::sync::Arc;
use alloc::vec::Vec;
use core::ffi::CStr;
use core::ops::Deref;

/// An owner whose target stays where it is, unchanged, for as long as the
/// owner lives, wherever the owner itself is moved.
///
/// A [`Tethered`](crate::Tethered) keeps a value that borrows the target of
/// its owner, so the target must outlive every borrow of it and never move.
/// The crate implements the trait for the standard owning pointers; an owner
/// of your own, such as a memory-mapped file, needs one `unsafe impl`:
///
/// ```
/// use core::ops::Deref;
/// use core::ptr::NonNull;
/// use std::os::raw::{c_int, c_long, c_void};
/// use tether::{StableOwner, Tethered};
///
/// extern "C" {
///     fn mmap(addr: *mut c_void, len: usize, prot: c_int, flags: c_int, fd: c_int, off: c_long)
///         -> *mut c_void;
///     fn munmap(addr: *mut c_void, len: usize) -> c_int;
/// }
///
/// /// Memory mapped for this value alone, unmapped when it is dropped.
/// struct Mapping {
///     start: NonNull<u8>,
///     len: usize,
/// }
///
/// impl Mapping {
///     /// A private, anonymous mapping holding a copy of `bytes`.
///     fn of(bytes: &[u8]) -> Mapping {
///         const PROT_READ_WRITE: c_int = 1 | 2;
///         const MAP_PRIVATE_ANONYMOUS: c_int = 0x02 | 0x20;
///         // SAFETY: a fresh mapping at an address of the system's choice
///         // touches no memory that Rust knows about.
///         let start = unsafe {
///             mmap(core::ptr::null_mut(), bytes.len(), PROT_READ_WRITE, MAP_PRIVATE_ANONYMOUS, -1, 0)
///         };
///         assert_ne!(start as isize, -1, "mmap failed");
///         let start = NonNull::new(start.cast::<u8>()).expect("a mapping is never at 0");
///         // SAFETY: the mapping is `bytes.len()` writable bytes, apart from `bytes`.
///         unsafe { start.as_ptr().copy_from_nonoverlapping(bytes.as_ptr(), bytes.len()) };
///         Mapping { start, len: bytes.len() }
///     }
/// }
///
/// impl Deref for Mapping {
///     type Target = [u8];
///     fn deref(&self) -> &[u8] {
///         // SAFETY: `len` initialised bytes at `start`, mapped until `self` drops,
///         // and written only before the first borrow of them.
///         unsafe { core::slice::from_raw_parts(self.start.as_ptr(), self.len) }
///     }
/// }
///
/// impl Drop for Mapping {
///     fn drop(&mut self) {
///         // SAFETY: the mapping made in `of`, unmapped once.
///         unsafe { munmap(self.start.as_ptr().cast(), self.len) };
///     }
/// }
///
/// // SAFETY: `deref` always returns the same mapped bytes, which stay where
/// // they are when a `Mapping` moves, stay mapped until it drops, and are
/// // never written through a shared borrow of it. (A mapping of a file must
/// // moreover not be written or truncated by anyone else while it is mapped.)
/// unsafe impl StableOwner for Mapping {}
///
/// let words: Tethered<Vec<&'static [u8]>, Mapping> =
///     Tethered::new(Mapping::of(b"mapped bytes"), |bytes| bytes.split(|&b| b == b' ').collect());
/// assert_eq!(words.get()[1], b"bytes");
/// ```
///
/// Besides those pointers, the owned strings `CString` and, with the `std`
/// feature, `PathBuf` and `OsString` are owners, and so are the `Cow`s of
/// the unsized types whose owned form keeps its data on the heap:
/// `Cow<'static, str>`, `Cow<'static, [T]>`, `Cow<'static, CStr>`,
/// `Cow<'static, OsStr>` and `Cow<'static, Path>`. A `Cow` of a sized type
/// is not: its owned value is inside the `Cow` and moves with it. None of
/// these is a [`CloneableOwner`]: an owned one's clone copies its target.
///
/// # Safety
///
/// An impl promises that:
///
/// - `deref` returns the same address, and the same length for an unsized
///   target, on every call;
/// - moving the owner does not change that address: the target is outside
///   the owner value, on the heap or in static memory;
/// - the target stays valid for shared reads until the owner is dropped;
/// - nothing reachable through `&Self` frees or moves the target, nor writes
///   it outside an `UnsafeCell`.
///
/// A [`Tethered`](crate::Tethered) never calls `DerefMut` on its owner and
/// never borrows it mutably while its value lives, so an owner may offer
/// `&mut` access; it only must not change the target through `&Self`.
pub unsafe trait StableOwner: Deref + 'static {}

/// A [`StableOwner`] whose clones share its target: what makes a
/// [`Tethered`](crate::Tethered) cloneable, its clone's value borrowing the
/// same target.
///
/// ```
/// use std::rc::Rc;
/// use tether::Tethered;
///
/// let first: Tethered<&'static str, Rc<str>> = Tethered::new(Rc::from("shared"), |text| text);
/// let second = first.clone();
/// assert!(core::ptr::eq(*first.get(), *second.get()));
/// assert_eq!(Rc::strong_count(second.owner()), 2);
/// ```
///
/// # Safety
///
/// As for [`StableOwner`]; moreover a clone derefs to the same address as
/// the original, and that target stays valid while any of the clones lives.
/// `Box`, `Vec` and `String` are not cloneable owners: their clones copy the
/// target to a new place.
pub unsafe trait CloneableOwner: StableOwner + Clone {}

// SAFETY: the box's contents are on the heap, freed only when the box drops,
// and a shared borrow of a box gives only shared access to them.
unsafe impl<T: ?Sized + 'static> StableOwner for Box<T> {}

// SAFETY: the elements are in one heap buffer, which only `&mut` methods
// (growing, shrinking) reallocate; through `&Vec` they are only read.
unsafe impl<T: 'static> StableOwner for Vec<T> {}

// SAFETY: as for `Vec<u8>`, which is what a `String` holds.
unsafe impl StableOwner for String {}

// SAFETY: the value is in the reference-counted heap allocation, freed only
// when the last handle drops; through `&Rc` it is only read (`get_mut` needs
// `&mut Rc`).
unsafe impl<T: ?Sized + 'static> StableOwner for Rc<T> {}

// SAFETY: as for `Rc`.
unsafe impl<T: ?Sized + 'static> StableOwner for Arc<T> {}

// SAFETY: static data never moves and is never freed; a shared reference
// only reads it.
unsafe impl<T: ?Sized + 'static> StableOwner for &'static T {}

// SAFETY: a `CString` keeps its bytes on the heap (it turns into a
// `Vec<u8>` and a `Box<CStr>` without copying them), and no method of
// `&CString` writes them.
unsafe impl StableOwner for CString {}

// SAFETY: a borrowed `Cow` points to static data, which never moves, is
// never freed, and is only read through a shared reference. An owned one
// holds a `String`, whose text is on the heap (see `String`); `Cow` lends
// `&mut` access to it only through `&mut Cow` (`to_mut`), so through
// `&Cow` the target is only read, and the variant never changes.
unsafe impl StableOwner for Cow<'static, str> {}

// SAFETY: as for `Cow<'static, str>`, with a `Vec<T>` (see `Vec`) as the
// owned value.
unsafe impl<T: Clone + 'static> StableOwner for Cow<'static, [T]> {}

// SAFETY: as for `Cow<'static, str>`, with a `CString` (see `CString`) as
// the owned value.
unsafe impl StableOwner for Cow<'static, CStr> {}

// SAFETY: a clone is a new handle to the same allocation, which stays until
// the last handle drops.
unsafe impl<T: ?Sized + 'static> CloneableOwner for Rc<T> {}

// SAFETY: as for `Rc`.
unsafe impl<T: ?Sized + 'static> CloneableOwner for Arc<T> {}

// SAFETY: a copy of the reference points to the same static data.
unsafe impl<T: ?Sized + 'static> CloneableOwner for &'static T {}

#[cfg(feature = "std")]
mod with_std {
    use super::StableOwner;
    use alloc::borrow::Cow;
    use std::ffi::{OsStr, OsString};
    use std::path::{Path, PathBuf};

    // SAFETY: an `OsString` keeps its bytes in a growable heap buffer, as a
    // `Vec<u8>` does (it has `capacity`, `reserve` and `shrink_to_fit`),
    // which only `&mut` methods reallocate; through `&OsString` it is only
    // read.
    #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
    unsafe impl StableOwner for OsString {}

    // SAFETY: a `PathBuf` is an `OsString` (see `OsString`) read as a path.
    #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
    unsafe impl StableOwner for PathBuf {}

    // SAFETY: as for `Cow<'static, str>`, with an `OsString` (see
    // `OsString`) as the owned value.
    #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
    unsafe impl StableOwner for Cow<'static, OsStr> {}

    // SAFETY: as for `Cow<'static, str>`, with a `PathBuf` (see `PathBuf`)
    // as the owned value.
    #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
    unsafe impl StableOwner for Cow<'static, Path> {}
}

#[cfg(feature = "bytes")]
mod with_bytes {
    use super::{CloneableOwner, StableOwner};
    use bytes::Bytes;

    /// A network buffer is an owner, and its clones share its bytes:
    ///
    /// ```
    /// use bytes::Bytes;
    /// use tether::Tethered;
    ///
    /// type Request = Tethered<Vec<&'static [u8]>, Bytes>;
    ///
    /// let request = Request::new(Bytes::from(b"GET /index.html".to_vec()), |bytes| {
    ///     bytes.split(|&byte| byte == b' ').collect()
    /// });
    /// let copy = request.clone();
    /// drop(request);
    /// assert_eq!(copy.get()[1], b"/index.html");
    /// ```
    // SAFETY: a `Bytes` is a view of a buffer outside itself: static data,
    // or a heap buffer shared by reference count with its clones and freed
    // when the last one drops. It has no inline storage, so moving it moves
    // only the pointer; only `&mut` methods (`advance`, `truncate`, ...)
    // change which part of the buffer it views, and it never writes the
    // buffer through `&Bytes`.
    #[cfg_attr(docsrs, doc(cfg(feature = "bytes")))]
    unsafe impl StableOwner for Bytes {}

    // SAFETY: a clone views the same bytes of the same buffer, which stays
    // until the last view of it drops.
    #[cfg_attr(docsrs, doc(cfg(feature = "bytes")))]
    unsafe impl CloneableOwner for Bytes {}
}

#[cfg(feature = "memmap2")]
mod with_memmap2 {
    use super::StableOwner;
    use memmap2::Mmap;

    /// A read-only memory map is an owner: its bytes are the mapping, which
    /// stays where it is until the map drops.
    ///
    /// ```
    /// use memmap2::Mmap;
    /// use tether::Tethered;
    ///
    /// type Lines = Tethered<Vec<&'static [u8]>, Mmap>;
    ///
    /// let path = std::env::temp_dir().join(format!("tether-doc-{}", std::process::id()));
    /// std::fs::write(&path, "one\ntwo\n")?;
    /// let file = std::fs::File::open(&path)?;
    /// // SAFETY: no one writes or truncates the file while it is mapped.
    /// let map = unsafe { Mmap::map(&file)? };
    /// std::fs::remove_file(&path)?;
    /// let lines = Lines::new(map, |bytes| bytes.split(|&byte| byte == b'\n').collect());
    /// assert_eq!(lines.get()[1], b"two");
    /// # Ok::<_, std::io::Error>(())
    /// ```
    ///
    /// As `memmap2` says of [`Mmap::map`], which is `unsafe` for this
    /// reason, the bytes stay unchanged only if no one, in this process or
    /// another, writes or truncates the mapped file while it is mapped: the
    /// value's borrows of them are as sound as that promise.
    ///
    /// Before version 0.9, `memmap2` lets safe code call [`Mmap::advise`]
    /// with `Advice::DontNeed` or `Advice::Free`, which discard the bytes of
    /// a map made read-only from an anonymous `MmapMut`: a fault of
    /// `memmap2`'s own, which 0.9 fixes by making those advices `unsafe`.
    /// With an older `memmap2`, give no such advice to a tethered map.
    // SAFETY: the mapping is outside the `Mmap` value, at an address fixed
    // when it was mapped, and unmapped only when the `Mmap` drops; an `Mmap`
    // is read-only, and through `&Mmap` its bytes are only read (but for
    // the advices above, before 0.9). That the file is not changed behind
    // it is what the caller of the `unsafe` `Mmap::map` promised.
    #[cfg_attr(docsrs, doc(cfg(feature = "memmap2")))]
    unsafe impl StableOwner for Mmap {}
}
