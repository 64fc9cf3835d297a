// Objects, handles and object attributes of the simulated WDM kernel.
#pragma once

#include "kernel/NtDef.h"

struct OBJECT_TYPE
{
    const char* Name;
};
using POBJECT_TYPE = OBJECT_TYPE*;

extern POBJECT_TYPE* PsThreadType;
extern POBJECT_TYPE* ExEventObjectType;
extern POBJECT_TYPE* CmKeyObjectType;

constexpr ULONG OBJ_INHERIT = 0x02;
constexpr ULONG OBJ_CASE_INSENSITIVE = 0x40;
constexpr ULONG OBJ_OPENIF = 0x80;
constexpr ULONG OBJ_KERNEL_HANDLE = 0x200;

struct OBJECT_ATTRIBUTES
{
    ULONG Length;
    HANDLE RootDirectory;
    PUNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
};
using POBJECT_ATTRIBUTES = OBJECT_ATTRIBUTES*;

inline void InitializeObjectAttributes (POBJECT_ATTRIBUTES a, PUNICODE_STRING name, ULONG attributes, HANDLE root, PVOID security)
{
    a->Length = sizeof (OBJECT_ATTRIBUTES);
    a->RootDirectory = root;
    a->ObjectName = name;
    a->Attributes = attributes;
    a->SecurityDescriptor = security;
    a->SecurityQualityOfService = nullptr;
}

constexpr ACCESS_MASK THREAD_ALL_ACCESS = 0x1FFFFF;
constexpr ACCESS_MASK EVENT_MODIFY_STATE = 0x0002;
constexpr ACCESS_MASK SYNCHRONIZE = 0x00100000;

struct OBJECT_HANDLE_INFORMATION
{
    ULONG HandleAttributes;
    ACCESS_MASK GrantedAccess;
};

// Resolves a handle of the expected type (null type: any) in the given access mode: a user-mode
// reference refuses kernel handles. On success the object carries one more reference.
NTSTATUS ObReferenceObjectByHandle (HANDLE handle, ACCESS_MASK access, POBJECT_TYPE type, KPROCESSOR_MODE mode, PVOID* object,
                                    OBJECT_HANDLE_INFORMATION* info);
LONG_PTR ObfReferenceObject (PVOID object);
LONG_PTR ObfDereferenceObject (PVOID object);
inline LONG_PTR ObReferenceObject (PVOID object) { return ObfReferenceObject (object); }
inline LONG_PTR ObDereferenceObject (PVOID object) { return ObfDereferenceObject (object); }
NTSTATUS ZwClose (HANDLE handle);
